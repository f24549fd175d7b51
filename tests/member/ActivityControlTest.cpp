// The freshness gate on an injected clock, its waiters, and the usage
// counters over several launches.

#include "app/member/ActivityControl.h"
#include "app/member/RequestServer.h"

#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/member/RequestOutcome.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/FakeService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <vector>

namespace {

// Drives ActivityControl with a clock that moves only when a test moves it. The first tests cover
// a gate per key: a check hands its block the key's status and a finish handle, and the key stays
// running until that handle is used or dropped. Checks made meanwhile wait and are later run one
// by one from the main event loop, so tests have to pump events to see them. The later tests cover
// usage counters and caller-defined values, kept in one user default entry under this key.
// Building a new control on that entry stands for a new launch. The last test compares disk
// figures with an outside tool.
const QString kInfoKey = QStringLiteral("kActivityControlInfoKey");

// The returned function points back to this object, so the clock has to outlive the control using
// it and must not move.
struct FakeClock {
    double now = 1000.0;
    ActivityControl::Clock function()
    {
        return [this] { return now; };
    }
};

// Runs the main event loop until the condition holds or the time is up. It does not report a
// timeout, so callers check the result themselves.
void processEventsUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// One step of a gate scenario.
struct Step {
    // Check, Valid and Invalid act on the gate, Advance moves the clock and Status compares.
    enum Kind { Check, Advance, Status, Valid, Invalid } kind;
    double value = 0;                  // lifetime, seconds to advance
    int status = 0;                    // expected status (Check: as the block sees it)
    // How the block ends: with a success, with a failure, by returning without using its handle,
    // or with a success followed by a failure.
    enum Finish { Yes, No, Drop, Twice } finish = Yes;
};

// The second argument is the status handed to the block, not the one after it.
Step check(double lifetime, int seenStatus, Step::Finish finish) { return {Step::Check, lifetime, seenStatus, finish}; }
Step advance(double seconds) { return {Step::Advance, seconds, 0, Step::Yes}; }
Step status(int expected) { return {Step::Status, 0, expected, Step::Yes}; }
Step valid(double lifetime) { return {Step::Valid, lifetime, 0, Step::Yes}; }
Step invalid() { return {Step::Invalid, 0, 0, Step::Yes}; }

// The steps run in order on a new gate whose clock begins at start.
struct Scenario {
    const char *name;
    double start;
    std::vector<Step> steps;
};

TEST(OfflineDataGate, StatusesOverTime)
{
    // In these rows 0 is never checked, 2 valid and 3 expired. The end of a lifetime is excluded:
    // fetched at 1000 for 60 s, a key is valid at 1059.5 and expired at 1060. Fractions are cut
    // before adding: 1000.9 and 60.7 give 1000 + 60, so the key is valid at 1059.95 and expired at
    // 1060. A failed refresh at 1030 leaves the end at 1060. A check runs its block even on a
    // valid key; whether to fetch is up to the block.
    const Scenario scenarios[] = {
        {"never checked, then fetched for 60 s", 1000,
         {status(0), check(60, 0, Step::Yes), status(2), advance(59.5), status(2), advance(0.5), status(3)}},
        {"a failed refresh keeps the old expiry", 1000,
         {check(60, 0, Step::Yes), advance(30), check(60, 2, Step::No), status(2), advance(29.9), status(2),
          advance(0.1), status(3)}},
        {"a failed first fetch leaves the key expired", 1000, {check(60, 0, Step::No), status(3)}},
        {"lifetime 0 only serialises", 1000, {check(0, 0, Step::Yes), status(3), check(0, 3, Step::Yes), status(3)}},
        {"whole seconds of the update and the lifetime", 1000.9,
         {check(60.7, 0, Step::Yes), advance(59.05), status(2), advance(0.05), status(3)}},
        {"marking a new key makes it valid", 1000, {valid(20), status(2), advance(20), status(3)}},
        {"invalidating a valid key expires it, the next check fetches", 1000,
         {check(60, 0, Step::Yes), invalid(), status(3), check(60, 3, Step::Yes), status(2)}},
        {"a dropped finish handle finishes with NO", 1000,
         {check(60, 0, Step::Drop), status(3), check(60, 3, Step::Yes), status(2)}},
        {"only the first finish counts", 1000, {check(60, 0, Step::Twice), status(2), advance(61), status(3)}},
    };
    for (const Scenario &scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // The stored entry goes and a new gate is made, so no row inherits anything.
        platform::UserDefaults::standard().removeObjectForKey(kInfoKey);
        FakeClock clock{scenario.start};
        ActivityControl gate(clock.function());
        const QString key = QStringLiteral("MemberInfo(a@b.c)");
        for (const Step &step : scenario.steps) {
            switch (step.kind) {
            case Step::Check: {
                // No status is -1, so a block that did not run fails the comparisons below.
                int seen = -1;
                int during = -1;
                const bool accepted = gate.checkOfflineDataForKey(
                    key, step.value, [&, finish = step.finish](ActivityControl &self, int s, OfflineDataFinish done) {
                        seen = s;
                        // The block asks about its own key while it runs, so the gate has to be
                        // able to answer from inside its own call.
                        during = self.offlineDataStatusForKey(key);
                        // Drop matches none of these: the handle dies with the block, and the gate
                        // counts that as a failure.
                        if (finish == Step::Yes) done(true);
                        if (finish == Step::No) done(false);
                        if (finish == Step::Twice) {
                            done(true);
                            done(false);
                        }
                    });
                EXPECT_TRUE(accepted);
                // Read right after the call: with nobody ahead, the block runs inside
                // checkOfflineDataForKey().
                EXPECT_EQ(seen, step.status);
                EXPECT_EQ(during, OfflineDataStatusRunning);
                break;
            }
            case Step::Advance:
                clock.now += step.value;
                break;
            case Step::Status:
                EXPECT_EQ(gate.offlineDataStatusForKey(key), step.status) << "at " << clock.now;
                break;
            case Step::Valid:
                gate.validOfflineDataForKey(key, step.value);
                break;
            case Step::Invalid:
                gate.invalidOfflineDataForKey(key);
                break;
            }
        }
    }
}

// A null key gives its own status, its check returns false without calling the block, and marking
// it valid or invalid changes nothing. QString() is null, while an empty literal is not, and the
// two are told apart.
TEST(OfflineDataGate, ANullKeyIsRefusedEverywhere)
{
    FakeClock clock;
    ActivityControl gate(clock.function());
    bool called = false;
    EXPECT_EQ(gate.offlineDataStatusForKey(QString()), OfflineDataStatusNoKey);
    EXPECT_FALSE(gate.checkOfflineDataForKey(QString(), 60, [&](ActivityControl &, int, OfflineDataFinish) { called = true; }));
    gate.validOfflineDataForKey(QString(), 60);
    gate.invalidOfflineDataForKey(QString());
    EXPECT_FALSE(called);
    EXPECT_EQ(gate.offlineDataStatusForKey(QString()), OfflineDataStatusNoKey);
    // The empty text is a key like any other.
    EXPECT_EQ(gate.offlineDataStatusForKey(QStringLiteral("")), OfflineDataStatusNone);
}

TEST(OfflineDataGate, RecordsCarryTheStoredFields)
{
    FakeClock clock{1234.5};
    ActivityControl gate(clock.function());
    // Before the first check there is no lifetime at all, which differs from a lifetime of 0.
    EXPECT_FALSE(gate.offlineDataForKey("k").updateTimeGap.has_value());
    gate.checkOfflineDataForKey("k", 20, [](ActivityControl &self, int, OfflineDataFinish finish) {
        const OfflineDataRecord running = self.offlineDataForKey("k");
        EXPECT_TRUE(running.isRequest);
        // The lifetime is already recorded while the block runs, before it is known whether the
        // fetch succeeds.
        EXPECT_EQ(running.updateTimeGap, 20.0);
        finish(true);
    });
    const OfflineDataRecord done = gate.offlineDataForKey("k");
    EXPECT_FALSE(done.isRequest);
    // The update time keeps its fraction. Cutting to whole seconds happens when the expiry is
    // worked out, not when the record is stored.
    EXPECT_EQ(done.lastUpdate, 1234.5);
    EXPECT_EQ(done.updateTimeGap, 20.0);
}

// One run of a block: which one, the status it was given and whether it ran on the main thread.
struct Call {
    int id;
    int status;
    bool mainThread;
};

// Three checks of one key are made at once, and the test holds the finish handles to decide when
// each run ends.
TEST(OfflineDataGate, WaitersRunOneAtATimeInOrderOnTheMainThreadAfterTheFinish)
{
    struct Case {
        const char *name;
        bool firstSucceeds;
        bool finishOnWorker;
        int expectedStatus;
    };
    const Case cases[] = {
        {"first succeeds", true, false, OfflineDataStatusValid},
        {"first fails", false, false, OfflineDataStatusExpired},
        {"first finishes on a worker thread", true, true, OfflineDataStatusValid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        ActivityControl gate(clock.function());
        std::vector<Call> calls;
        // Storing the handle keeps the key running after the block has returned; dropping it would
        // finish with a failure.
        std::vector<OfflineDataFinish> pending;
        const auto block = [&](int id) {
            // The id is copied because the outer lambda's argument is gone by the time a waiting
            // block runs. The rest is captured by reference, so the waiters have to run before
            // this round ends.
            return [&, id](ActivityControl &, int s, OfflineDataFinish finish) {
                calls.push_back({id, s, onMainThread()});
                pending.push_back(std::move(finish));
            };
        };
        // The first block runs at once. The other two calls return without running theirs, which
        // leaves one entry in calls.
        gate.checkOfflineDataForKey("k", 60, block(1));
        gate.checkOfflineDataForKey("k", 60, block(2));
        gate.checkOfflineDataForKey("k", 60, block(3));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(gate.offlineDataStatusForKey("k"), OfflineDataStatusRunning);

        // A copy, since later blocks add to pending and may move its elements.
        const OfflineDataFinish first = pending.at(0);
        if (c.finishOnWorker) {
            QThread *worker = QThread::create([first, ok = c.firstSucceeds] { first(ok); });
            worker->start();
            // Blocks the main thread until the finish has been given, so no event can run the next
            // block before the checks below.
            worker->wait();
            delete worker;
        } else {
            first(c.firstSucceeds);
        }
        // Never inside the finish: the next block comes from the event loop.
        EXPECT_EQ(calls.size(), 1u);
        EXPECT_EQ(gate.offlineDataStatusForKey("k"), OfflineDataStatusRunning);
        processEventsUntil([&] { return calls.size() >= 2; });
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].id, 2);
        // A waiter sees the outcome of the run before it: valid after a success, expired after a
        // failure of the first fetch.
        EXPECT_EQ(calls[1].status, c.expectedStatus);
        EXPECT_TRUE(calls[1].mainThread);

        // The third waits for the second; a second that fails after a first
        // success still sees the data valid.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls.size(), 2u);
        // A failure does not change what was there, so the third block gets the same status as the
        // second: valid in two cases, expired in the other.
        pending.at(1)(false);
        processEventsUntil([&] { return calls.size() >= 3; });
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[2].id, 3);
        EXPECT_EQ(calls[2].status, c.expectedStatus);
        // A success at the end makes the key valid in all cases, including the one whose first two
        // runs failed.
        pending.at(2)(true);
        EXPECT_EQ(gate.offlineDataStatusForKey("k"), OfflineDataStatusValid);
        pending.clear();
    }
}

TEST(OfflineDataGate, OverlappingChecksNeedNoPoolThread)
{
    // The global pool has one thread, and it is busy: a waiter that needed a
    // pool thread would never run.
    quiblet::test::FakeService service;
    ASSERT_TRUE(service.isRunning());
    QThreadPool &global = *QThreadPool::globalInstance();
    // The pool belongs to the whole process, so its size is put back at the end.
    const int savedThreads = global.maxThreadCount();
    global.setMaxThreadCount(1);
    QSemaphore release;
    // Holds the single pool thread until the semaphore is released.
    global.start([&release] { release.acquire(); });

    FakeClock clock;
    ActivityControl gate(clock.function());
    std::vector<Call> calls;
    const QString url = service.baseUrl() + QStringLiteral("/profile");
    const auto fetch = [&](int id) {
        return [&, id](ActivityControl &, int s, OfflineDataFinish finish) {
            calls.push_back({id, s, onMainThread()});
            // The waiter finds the data fresh and finishes without a request. It passes false
            // because it fetched nothing, which keeps the expiry set by the first.
            if (s == OfflineDataStatusValid) {
                finish(false);
                return;
            }
            RequestServer::startAppendRequestWithURL(
                url, "GET", {}, false, [finish](std::shared_ptr<RSFormDataRequest> request, const platform::Error &error) {
                    finish(error.isNull() && request->responseStatusCode() == 200);
                });
        };
    };
    gate.checkOfflineDataForKey("MemberInfo(x)", 60, fetch(1));
    gate.checkOfflineDataForKey("MemberInfo(x)", 60, fetch(2));
    // Status 1 is running. Two calls alone are not enough, because the second block records its
    // call before it finishes.
    processEventsUntil([&] { return calls.size() >= 2 && gate.offlineDataStatusForKey("MemberInfo(x)") != 1; }, 15000);
    // The pool task refers to the local semaphore. It is let go and waited for before the
    // assertions, since a failed ASSERT would leave the function at once.
    release.release();
    global.waitForDone();
    global.setMaxThreadCount(savedThreads);

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].status, OfflineDataStatusNone);
    EXPECT_EQ(calls[1].status, OfflineDataStatusValid);
    EXPECT_TRUE(calls[1].mainThread);
    // Only the first went to the network; the second answered from memory.
    EXPECT_EQ(service.requests().size(), 1);
    EXPECT_EQ(gate.offlineDataStatusForKey("MemberInfo(x)"), OfflineDataStatusValid);
}

TEST(OfflineDataGate, ChecksFromManyThreadsAtOnceRunOneAtATime)
{
    // Eight threads check one key at the same moment: exactly one block may
    // run at a time, and every block runs once.
    FakeClock clock;
    ActivityControl gate(clock.function());
    // The blocks may run on a worker or on the main thread, so the counters are atomic.
    std::atomic<int> active = 0;
    std::atomic<int> mostAtOnce = 0;
    std::atomic<int> calls = 0;
    const auto block = [&](ActivityControl &, int, OfflineDataFinish finish) {
        const int now = ++active;
        int seen = mostAtOnce.load();
        // Raises the recorded maximum. When another thread changed it first, the failed exchange
        // loads the new value into seen and the comparison is made again.
        while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {}
        // Gives a second block time to overlap, if the gate let one in.
        QThread::msleep(5);
        // Both counters change before the finish, because finishing lets the next block start.
        // Counted afterwards, two correct runs in a row could look like two at once.
        --active;
        ++calls;
        finish(true);
    };
    QSemaphore go;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back(QThread::create([&] {
            // Every thread stops here until all eight permits are given, so the checks come close
            // together.
            go.acquire();
            // With lifetime 0 the key is expired after each success, which is also the final
            // status below.
            gate.checkOfflineDataForKey("RefrushToken(x)", 0, block);
        }));
        threads.back()->start();
    }
    go.release(8);
    // The threads can end although their blocks are still waiting, because a check does not block
    // its caller. Those blocks run in the event loop pumped next.
    for (const auto &thread : threads) thread->wait();
    processEventsUntil([&] { return calls == 8; });
    EXPECT_EQ(calls, 8);
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_EQ(gate.offlineDataStatusForKey("RefrushToken(x)"), OfflineDataStatusExpired);
}

// The first key is kept running by holding its handle. The block of the second still runs inside
// its own call, with the status of a key never checked.
TEST(OfflineDataGate, KeysDoNotWaitForEachOther)
{
    FakeClock clock;
    ActivityControl gate(clock.function());
    std::optional<OfflineDataFinish> held;
    int others = 0;
    gate.checkOfflineDataForKey("CloudInfo(a)", 20, [&](ActivityControl &, int, OfflineDataFinish f) { held = f; });
    gate.checkOfflineDataForKey("CloudInfo(b)", 20, [&](ActivityControl &, int s, OfflineDataFinish f) {
        EXPECT_EQ(s, OfflineDataStatusNone);
        ++others;
        f(true);
    });
    EXPECT_EQ(others, 1);
    EXPECT_EQ(gate.offlineDataStatusForKey("CloudInfo(a)"), OfflineDataStatusRunning);
    (*held)(true);
}

// Each inner scope is one launch: building the control counts it and carries on from the stored
// entry. The clock stands at 1000, 2000 and 3000 at the three starts, and the version changes at
// the third.
TEST(ActivityControl, CountersOverThreeLaunches)
{
    platform::UserDefaults::standard().removeObjectForKey(kInfoKey);
    const QString savedVersion = QCoreApplication::applicationVersion();
    FakeClock clock;

    QCoreApplication::setApplicationVersion("1.0");
    {
        ActivityControl first(clock.function());
        EXPECT_EQ(first.appVersion(), "1.0");
        EXPECT_EQ(first.numberOfLaunch(), 1);
        EXPECT_EQ(first.numberOfLaunchForCurrentVersion(), 1);
        EXPECT_EQ(first.appUserTimes(), 1);
        // The getter gives the time since the first launch: 0 now, then 2000 - 1000 = 1000, then
        // 2000. The entry itself holds the moment, 1000.
        EXPECT_EQ(first.appInstallTime(), 0.0);
        clock.now += 10.5;
        // An open period counts with its fraction. Once ended it is kept in whole seconds, so 10.5
        // becomes 10.0 below.
        EXPECT_EQ(first.appUserTimeInterval(), 10.5);
        first.applicationWillTerminate();
        clock.now += 100;
        // No open period: a second end adds nothing.
        first.applicationWillTerminate();
        EXPECT_EQ(first.appUserTimeInterval(), 10.0);
    }
    clock.now = 2000;
    {
        ActivityControl second(clock.function());
        EXPECT_EQ(second.numberOfLaunch(), 2);
        EXPECT_EQ(second.numberOfLaunchForCurrentVersion(), 2);
        EXPECT_EQ(second.appInstallTime(), 1000.0);
        // Ends the period opened at this launch, which has lasted 0 s. The 5 s in the background
        // are not counted.
        second.appDidEnterBackground();
        clock.now += 5;
        second.appWillEnterForeground();
        EXPECT_EQ(second.numberOfEnterFromBackground(), 1);
        // Periods of use, not launches: one from the first launch, one from the second and one
        // from coming back to the foreground.
        EXPECT_EQ(second.appUserTimes(), 3);
        clock.now += 2;
        // The stored 10, the empty period of 0 and the 2 s still open.
        EXPECT_EQ(second.appUserTimeIntervalForCurrentVersion(), 10.0 + 0.0 + 2.0);
        second.applicationWillTerminate();
    }
    clock.now = 3000;
    QCoreApplication::setApplicationVersion("2.0");
    {
        ActivityControl third(clock.function());
        EXPECT_EQ(third.appVersion(), "2.0");
        EXPECT_EQ(third.numberOfLaunch(), 3);
        // The new version starts its own counters again, while the overall ones go on: three
        // launches, one return from the background, and 10 + 0 + 2 = 12 s of use.
        EXPECT_EQ(third.numberOfLaunchForCurrentVersion(), 1);
        EXPECT_EQ(third.numberOfEnterFromBackground(), 1);
        EXPECT_EQ(third.numberOfEnterFromBackgroundForCurrentVersion(), 0);
        EXPECT_EQ(third.appUserTimes(), 4);
        EXPECT_EQ(third.appUserTimesForCurrentVersion(), 1);
        EXPECT_EQ(third.appUserTimeInterval(), 12.0);
        EXPECT_EQ(third.appUserTimeIntervalForCurrentVersion(), 0.0);
        EXPECT_EQ(third.appInstallTime(), 2000.0);
        EXPECT_EQ(third.appInstallTimeForCurrentVersion(), 0.0);
    }
    // The entry is what the user default holds.
    const QVariantMap stored = platform::UserDefaults::standard().objectForKey(kInfoKey).toMap();
    EXPECT_EQ(stored.value("kNumberOfLaunchKey").toLongLong(), 3);
    EXPECT_EQ(stored.value("kAppInstallTimeKey").toDouble(), 1000.0);
    // This moment belongs to the new version's first launch, while the one above stays at 1000.
    EXPECT_EQ(stored.value("kAppInstallTimeForCurrentVersionKey").toDouble(), 3000.0);
    QCoreApplication::setApplicationVersion(savedVersion);
}

TEST(ActivityControl, CallerDefinedValuesAreSavedBeforeTheirBlockRuns)
{
    platform::UserDefaults::standard().removeObjectForKey(kInfoKey);
    // The version is also the name of the section that holds per-version values, which is why
    // "3.1" is looked up below.
    QCoreApplication::setApplicationVersion("3.1");
    FakeClock clock;
    ActivityControl control(clock.function());
    // Reads the user default anew and not the control, so a value found from inside a block has
    // already been saved.
    const auto storedExtend = [](const QString &section, const QString &key) {
        return platform::UserDefaults::standard().objectForKey(kInfoKey).toMap().value(section).toMap().value(key);
    };
    int blocks = 0;
    EXPECT_TRUE(control.addIntegerValue(2, "opens", true, [&](qint64 v) {
        ++blocks;
        EXPECT_EQ(v, 2);
        EXPECT_EQ(storedExtend("kAppExtendInfoForBlobalKey", "opens").toLongLong(), 2);
    }));
    // Adds to what is there: 2 + 3 = 5.
    EXPECT_TRUE(control.addIntegerValue(3, "opens", true, [&](qint64 v) { EXPECT_EQ(v, 5); ++blocks; }));
    // The block gets whole seconds, so 1.75 arrives as 1.0.
    EXPECT_TRUE(control.addTimeIntervalValue(1.75, "spent", false, [&](double v) { EXPECT_EQ(v, 1.0); ++blocks; }));
    // The sum starts from the whole seconds read back: 1.0 + 1.75 = 2.75, which the block sees as
    // 2.0.
    EXPECT_TRUE(control.addTimeIntervalValue(1.75, "spent", false, [&](double v) { EXPECT_EQ(v, 2.0); ++blocks; }));
    EXPECT_TRUE(control.updateBoolValue(true, "seen", false, [&](bool v) {
        EXPECT_TRUE(v);
        EXPECT_TRUE(storedExtend("3.1", "seen").toBool());
        ++blocks;
    }));
    // Replaces the value where the calls above add to it: the result is 7, not 12.
    EXPECT_TRUE(control.modifyIntervalValue(7, "opens", true, [&](qint64 v) { EXPECT_EQ(v, 7); ++blocks; }));
    EXPECT_TRUE(control.updateValue("x", "name", true));
    // A null key is refused and its block is not run, so this call adds nothing to the count.
    EXPECT_FALSE(control.updateValue("x", QString(), true, [&](const QVariant &) { ++blocks; }));
    // Four from the adding calls, one from the bool and one from the replacement.
    EXPECT_EQ(blocks, 6);
    EXPECT_EQ(control.interForKey("opens", true), 7);
    EXPECT_EQ(control.timeIntervalForKey("spent", false), 2.0);
    EXPECT_TRUE(control.boolForKey("seen", false));
    // The flag was set for the current version alone. The sections are separate, and a value that
    // is absent reads as false.
    EXPECT_FALSE(control.boolForKey("seen", true));
    EXPECT_EQ(control.valueForKey("name", true).toString(), "x");
    // The entry keeps the fraction that timeIntervalForKey() leaves out.
    EXPECT_EQ(control.extendInfoOfCurrentVersion().value("spent").toDouble(), 2.75);
}

TEST(ActivityControl, DiskSpaceOfTheLibraryFolder)
{
    const QString library = platform::StandardFolders::libraryDirectory();
    // The folder has to exist before the outside tool can ask for its volume.
    ASSERT_TRUE(QDir().mkpath(library));
    const auto python = quiblet::test::runPython(
        QStringLiteral("import shutil, sys\nprint(shutil.disk_usage(sys.argv[1]).total)"), {library});
    ASSERT_TRUE(python.ok()) << python.err.constData();
    // Exact equality works here: both sides are whole byte counts, which a double holds exactly up
    // to 2 to the power of 53.
    EXPECT_EQ(ActivityControl::diskStoragesSpace(), python.out.trimmed().toDouble());
    // Free and used space move while other tests write; their bounds do not.
    const double total = ActivityControl::diskStoragesSpace();
    EXPECT_GE(ActivityControl::diskUnusedStorageSpace(), 0.0);
    EXPECT_LE(ActivityControl::diskUnusedStorageSpace(), total);
    EXPECT_GE(ActivityControl::diskUsedStorageSpace(), 0.0);
    EXPECT_LE(ActivityControl::diskUsedStorageSpace(), total);
}

} // namespace
