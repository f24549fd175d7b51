#include "platform/foundation/FileJob.h"

#include <QtCore/QMetaObject>
#include <QtCore/QRunnable>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

// File work has its own few threads, so a long copy never holds up the
// picture loads of the global pool, and two jobs share the disk.
QThreadPool &fileWorkPool()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(2);
        return made;
    }();
    return *pool;
}

// Progress is passed on in steps of at least this much (and always at 1).
constexpr double kProgressStep = 0.001;

} // namespace

struct FileJob::State {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable done;
    bool started = false;
    bool workDone = false;
    Error result;
    // Worker side: what was passed on last.
    double sentProgress = -1;
    QString sentPhase;
    // The job to tell; null for run(). Alive while the work runs.
    FileJob *job = nullptr;
};

FileJob::Control::Control(std::shared_ptr<State> state) : m_state(std::move(state)) {}

bool FileJob::Control::isCancelled() const
{
    return m_state->cancelled.load(std::memory_order_relaxed);
}

void FileJob::Control::setProgress(double fraction)
{
    const double value = std::clamp(fraction, 0.0, 1.0);
    if (!(value > m_state->sentProgress)) return;
    if (value < 1.0 && m_state->sentProgress >= 0 && value - m_state->sentProgress < kProgressStep) return;
    m_state->sentProgress = value;
    if (FileJob *job = m_state->job)
        QMetaObject::invokeMethod(job, [job, value] { job->deliverProgress(value); }, Qt::QueuedConnection);
}

void FileJob::Control::setPhase(const QString &text)
{
    if (text == m_state->sentPhase) return;
    m_state->sentPhase = text;
    if (FileJob *job = m_state->job)
        QMetaObject::invokeMethod(job, [job, text] { job->deliverPhase(text); }, Qt::QueuedConnection);
}

FileJob::FileJob() : m_state(std::make_shared<State>()) {}

FileJob::~FileJob() = default;

std::shared_ptr<FileJob> FileJob::start(Work work, QObject *context, Finished finished)
{
    // Whoever lets go last hands the job to the main thread's event loop
    // for deletion. Until it has ended, the job holds itself, so the
    // worker and the queued deliveries may address it by pointer.
    std::shared_ptr<FileJob> job(new FileJob, [](FileJob *doomed) { doomed->deleteLater(); });
    job->m_self = job;
    job->m_finishedBlock = std::move(finished);
    job->m_context = context;
    job->m_hasContext = context != nullptr;
    job->m_state->job = job.get();
    const std::shared_ptr<State> state = job->m_state;
    FileJob *target = job.get();
    job->m_runnable = QRunnable::create([target, state, work = std::move(work)] {
        {
            std::lock_guard lock(state->mutex);
            state->started = true;
        }
        Error result;
        if (state->cancelled.load()) {
            result = Error::make(Error::Kind::Cancelled, QStringLiteral("cancelled"));
        } else {
            Control control(state);
            result = work(control);
        }
        {
            // The end is queued before the work counts as done: once a
            // waiter sees it done, the worker no longer touches the job.
            std::lock_guard lock(state->mutex);
            state->result = result;
            QMetaObject::invokeMethod(target, [target] { target->deliverEnd(); }, Qt::QueuedConnection);
            state->workDone = true;
        }
        state->done.notify_all();
    });
    fileWorkPool().start(job->m_runnable);
    return job;
}

Error FileJob::run(const Work &work)
{
    Control control(std::make_shared<State>());
    return work(control);
}

void FileJob::cancel()
{
    m_state->cancelled.store(true);
}

bool FileJob::isCancelRequested() const
{
    return m_state->cancelled.load();
}

void FileJob::waitForFinished()
{
    if (m_finished) return;
    QRunnable *taken = nullptr;
    {
        // Holding the lock keeps the worker from starting (and deleting
        // the runnable) while it is taken out of the queue.
        std::lock_guard lock(m_state->mutex);
        if (!m_state->started && m_runnable && fileWorkPool().tryTake(m_runnable)) taken = m_runnable;
    }
    if (taken) {
        taken->run();
        delete taken;
    } else {
        std::unique_lock lock(m_state->mutex);
        m_state->done.wait(lock, [this] { return m_state->workDone; });
    }
    deliverEnd();
}

void FileJob::deliverProgress(double progress)
{
    if (m_finished || !(progress > m_progress)) return;
    m_progress = progress;
    emit progressChanged(progress);
}

void FileJob::deliverPhase(const QString &phase)
{
    if (m_finished || phase == m_phase) return;
    m_phase = phase;
    emit phaseChanged(phase);
}

void FileJob::deliverEnd()
{
    if (m_finished) return;
    Error error;
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->workDone) return;
        error = m_state->result;
    }
    m_runnable = nullptr;
    if (m_state->cancelled.load()) error = Error::make(Error::Kind::Cancelled, QStringLiteral("cancelled"));
    if (error.isNull() && m_progress < 1.0) {
        m_progress = 1.0;
        emit progressChanged(1.0);
    }
    m_finished = true;
    m_error = error;
    // Released last, outside any event delivery's bookkeeping.
    const std::shared_ptr<FileJob> self = std::move(m_self);
    emit finished(error);
    const Finished block = std::move(m_finishedBlock);
    m_finishedBlock = nullptr;
    if (block && (!m_hasContext || m_context)) block(error);
}

} // namespace platform
