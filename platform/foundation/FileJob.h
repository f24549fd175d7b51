#pragma once
// One piece of long file work (an import, an export, a copy, a picture
// write) run off the main thread.
//
// The work is a function that runs on a worker of the file-work pool and
// returns a platform::Error (null on success). Through its Control it
// reports progress (0..1) and a phase text, and it asks whether a cancel
// was requested, often enough that a cancel takes effect within a fraction
// of a second. The job lives on the main thread: progress and phase arrive
// there in order (progress only ever rises), and the job ends exactly once
// with `finished` and the finished() signal, on the main thread. A success
// ends with progress 1. When cancel() came before the end was delivered,
// the job ends with Kind::Cancelled, whatever the work returned: the owner
// of the work then removes what the work left (work stages its result
// where nobody looks, and the owner commits it on success).
//
// The synchronous entry points (tests, the export) call run(), which runs
// the same work on the calling thread.

#include "platform/foundation/Error.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>

class QRunnable;

namespace platform {

class FileJob : public QObject {
    Q_OBJECT

public:
    struct State;

    // What the work sees of its job; any thread.
    class Control {
    public:
        explicit Control(std::shared_ptr<State> state);
        bool isCancelled() const;
        // Progress 0..1 (clamped); a value at or below the last one is
        // ignored.
        void setProgress(double fraction);
        void setPhase(const QString &text);

    private:
        std::shared_ptr<State> m_state;
    };

    using Work = std::function<Error(Control &)>;
    using Finished = std::function<void(const Error &)>;

    // Starts `work` on the file-work pool. `finished` runs once on the main
    // thread at the end, unless `context` (when given) is gone by then. The
    // job stays alive while the work runs, even when the caller drops it.
    static std::shared_ptr<FileJob> start(Work work, QObject *context = nullptr, Finished finished = {});
    // Runs `work` on the calling thread and returns its error.
    static Error run(const Work &work);

    ~FileJob() override;

    // Asks the work to stop; the job ends with Kind::Cancelled. A job
    // cancelled before its work started never runs it. Main thread.
    void cancel();
    bool isCancelRequested() const;
    bool isFinished() const { return m_finished; }
    // The last progress and phase delivered, and the error once finished.
    double progress() const { return m_progress; }
    QString phase() const { return m_phase; }
    Error error() const { return m_error; }
    // Blocks until the work has returned (running it here when it has not
    // started yet) and ends the job now, if it has not ended. Main thread.
    void waitForFinished();

signals:
    void progressChanged(double progress);
    void phaseChanged(const QString &phase);
    void finished(const platform::Error &error);

private:
    FileJob();
    void deliverProgress(double progress);
    void deliverPhase(const QString &phase);
    void deliverEnd();

    std::shared_ptr<State> m_state;
    // The job itself, until it has ended.
    std::shared_ptr<FileJob> m_self;
    QRunnable *m_runnable = nullptr;
    Finished m_finishedBlock;
    QPointer<QObject> m_context;
    bool m_hasContext = false;
    bool m_finished = false;
    double m_progress = 0;
    QString m_phase;
    Error m_error;
};

} // namespace platform
