/*
 * Runs small works through FileJob on worker threads and checks what reaches the main thread:
 * progress, phases and a single end with its error. Delivered collects these through lambdas that
 * hold its address, so it is declared before the job and has to outlive the deliveries. The works
 * share atomics with the test, since both sides touch them at the same time. Reports come in while
 * the test runs the event loop or waits on the job, so each test does one or the other before it
 * checks.
 */
#include "platform/foundation/FileJob.h"
#include "tests/support/ProgressChecks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>

using platform::Error;
using platform::FileJob;
using quiblet::test::expectStrictlyRising;

namespace {

// Runs the event loop until the job has ended (bounded, so a job that never
// ends fails instead of hanging).
void waitUntilFinished(const FileJob &job)
{
    // Event processing returns early when nothing is pending, so the sleep keeps the loop from
    // spinning. 10000 rounds of at least 1 ms give up after some ten seconds or more, without a
    // failure of their own.
    for (int i = 0; i < 10000 && !job.isFinished(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!job.isFinished()) QThread::msleep(1);
    }
}

// What a job delivered on the main thread.
struct Delivered {
    QList<double> progress;
    QStringList phases;
    int ends = 0;
    Error error;
    bool endedOnMainThread = false;

    void watch(FileJob &job)
    {
        QObject::connect(&job, &FileJob::progressChanged, [this](double p) { progress.append(p); });
        QObject::connect(&job, &FileJob::phaseChanged, [this](const QString &phase) { phases.append(phase); });
    }
    FileJob::Finished finished()
    {
        return [this](const Error &e) {
            ++ends;
            error = e;
            endedOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }
};

TEST(FileJob, ProgressRisesStrictlyAndTheJobEndsOnceOnTheMainThread)
{
    Delivered seen;
    std::atomic<bool> ranOnMainThread{true};
    auto job = FileJob::start(
        [&](FileJob::Control &control) {
            ranOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            control.setPhase(QStringLiteral("Copying"));
            // Repeated, falling and out-of-range values are not passed on.
            for (double p : {0.1, 0.1, 0.05, 0.3, 0.2, 0.7, -1.0, 0.9})
                control.setProgress(p);
            control.setPhase(QStringLiteral("Copying"));
            control.setPhase(QStringLiteral("Writing"));
            return Error();
        },
        nullptr, seen.finished());
    // Connecting after the start loses nothing: the reports wait for this thread's event loop,
    // which has not run yet.
    seen.watch(*job);
    waitUntilFinished(*job);
    ASSERT_TRUE(job->isFinished());
    EXPECT_FALSE(ranOnMainThread);
    EXPECT_EQ(seen.ends, 1);
    EXPECT_TRUE(seen.endedOnMainThread);
    EXPECT_TRUE(seen.error.isNull());
    // 0.1, 0.3, 0.7 and 0.9 each exceed the last value passed on; the 1.0 is added by the job when
    // the work succeeds.
    EXPECT_EQ(seen.progress, (QList<double>{0.1, 0.3, 0.7, 0.9, 1.0}));
    expectStrictlyRising(seen.progress);
    EXPECT_EQ(seen.phases, (QStringList{QStringLiteral("Copying"), QStringLiteral("Writing")}));
    // Waiting on a job that ended ends nothing twice.
    job->waitForFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.ends, 1);
}

TEST(FileJob, ACancelStopsTheWorkAndEndsCancelled)
{
    Delivered seen;
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};
    auto job = FileJob::start(
        [&](FileJob::Control &control) {
            started = true;
            for (int step = 1; !control.isCancelled(); ++step) {
                // Gives 0, 0.5, 0.667 and so on, rising but staying below 1, so a 1.0 could come
                // from the job alone.
                control.setProgress(1.0 - 1.0 / step);
                QThread::msleep(1);
            }
            sawCancel = true;
            return Error::make(Error::Kind::Cancelled, QStringLiteral("stopped"));
        },
        nullptr, seen.finished());
    seen.watch(*job);
    // Whatever fails below, the work is not left running.
    const auto stop = qScopeGuard([&] {
        // The guard is declared after the atomics and the record, so it ends the work before they
        // are destroyed; the work refers to them.
        job->cancel();
        job->waitForFinished();
    });
    // Three values delivered prove the work is under way, so the cancel meets it running.
    for (int i = 0; i < 5000 && seen.progress.size() < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    ASSERT_TRUE(started);
    job->cancel();
    waitUntilFinished(*job);
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(seen.ends, 1);
    EXPECT_EQ(seen.error.kind(), Error::Kind::Cancelled);
    expectStrictlyRising(seen.progress);
    EXPECT_LT(job->progress(), 1.0);
}

TEST(FileJob, AWorkThatSucceedsAfterACancelStillEndsCancelled)
{
    // The owner of the work removes what it staged: the user asked for
    // nothing to be left.
    Delivered seen;
    std::atomic<bool> release{false};
    auto job = FileJob::start(
        [&](FileJob::Control &) {
            while (!release) QThread::msleep(1);
            return Error();
        },
        nullptr, seen.finished());
    job->cancel();
    // Released after the cancel, so the work cannot return its success first. If no worker has
    // taken it up by then, it does not run at all and the end is the same.
    release = true;
    waitUntilFinished(*job);
    EXPECT_EQ(seen.error.kind(), Error::Kind::Cancelled);
}

TEST(FileJob, WaitingRunsAWorkNotYetStartedAndAJobCancelledBeforeItsStartNeverRuns)
{
    // Two jobs hold both workers of the file-work pool.
    std::atomic<bool> release{false};
    std::atomic<int> holding{0};
    auto hold = [&](FileJob::Control &) {
        ++holding;
        while (!release) QThread::msleep(1);
        return Error();
    };
    auto first = FileJob::start(hold);
    auto second = FileJob::start(hold);
    // Both workers must be inside their loops before more is queued, or a later job could get a
    // free one.
    for (int i = 0; i < 2000 && holding < 2; ++i) QThread::msleep(1);
    ASSERT_EQ(holding, 2);

    std::atomic<bool> cancelledRan{false};
    Delivered cancelledSeen;
    auto never = FileJob::start(
        [&](FileJob::Control &) {
            cancelledRan = true;
            return Error();
        },
        nullptr, cancelledSeen.finished());
    // The job is still queued behind the two holders, so the cancel comes before its start.
    never->cancel();

    std::atomic<bool> ranHere{false};
    Delivered waitedSeen;
    auto waited = FileJob::start(
        [&](FileJob::Control &) {
            ranHere = QThread::currentThread() == QCoreApplication::instance()->thread();
            return Error::make(Error::Kind::NoSpace, QStringLiteral("full"));
        },
        nullptr, waitedSeen.finished());
    // With no worker free, the wait runs the work on this thread and delivers its end before
    // returning.
    waited->waitForFinished();
    EXPECT_TRUE(ranHere);
    EXPECT_EQ(waitedSeen.ends, 1);
    EXPECT_EQ(waitedSeen.error.kind(), Error::Kind::NoSpace);
    EXPECT_EQ(waited->error().message(), QStringLiteral("full"));

    release = true;
    for (auto *job : {first.get(), second.get(), never.get()}) waitUntilFinished(*job);
    EXPECT_FALSE(cancelledRan);
    EXPECT_EQ(cancelledSeen.error.kind(), Error::Kind::Cancelled);
    QCoreApplication::processEvents();
    EXPECT_EQ(waitedSeen.ends, 1);
}

TEST(FileJob, TheEndIsDroppedForAContextThatIsGoneAndRunGivesTheWorksError)
{
    int called = 0;
    auto context = std::make_unique<QObject>();
    auto job = FileJob::start([](FileJob::Control &) { return Error(); }, context.get(),
                              [&](const Error &) { ++called; });
    // Destroyed before the event loop has run, so the end finds its context gone; the job still
    // counts as finished.
    context.reset();
    waitUntilFinished(*job);
    EXPECT_TRUE(job->isFinished());
    EXPECT_EQ(called, 0);

    const Error error = FileJob::run([](FileJob::Control &control) {
        EXPECT_FALSE(control.isCancelled());
        control.setProgress(0.5);
        return Error::make(Error::Kind::WrongPassword, QStringLiteral("no"));
    });
    EXPECT_EQ(error.kind(), Error::Kind::WrongPassword);
    EXPECT_EQ(Error().kind(), Error::Kind::None);
    // A domain that stands for none of the kinds reads as Other, not as None, so it still counts
    // as an error.
    EXPECT_EQ((Error{QStringLiteral("Other"), 3, {}}).kind(), Error::Kind::Other);
}

} // namespace
