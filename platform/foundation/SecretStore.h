#pragma once
// The secret store: tokens, passwords and sign-in records, kept in the
// system's secret service (the Secret Service API over D-Bus, through
// QtKeychain, which never falls back to a plain file). When no secret service
// answers, the operation fails; nothing is ever written elsewhere.
//
// Operations queue in one first-in, first-out line and run one at a time,
// so a read that follows a write sees it, and `modify` (read, change, write)
// is one step of the line that nothing can interleave. Each backend step is
// bounded (30 s by default): a step without an answer fails with
// SecretReply::kTimedOut and the line moves on. Results arrive on the main
// thread, never inside the call that queued them. Main thread only.

#include "platform/foundation/SecretBackend.h"
#include "platform/foundation/SecretReply.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class SecretStore : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const SecretReply &reply)>;
    // Gets the current value (none when absent); returns the new value, or
    // none to leave the entry as it is.
    using Change = std::function<std::optional<QByteArray>(const std::optional<QByteArray> &current)>;

    static constexpr int kDefaultTimeoutMs = 30000;

    // The application's store over the system's secret service (service name
    // "Quiblet"), made on first use; tests install another one first.
    static SecretStore &shared();
    static void setShared(std::unique_ptr<SecretStore> store);

    explicit SecretStore(std::unique_ptr<SecretBackend> backend, int timeoutMs = kDefaultTimeoutMs,
                         QObject *parent = nullptr);
    ~SecretStore() override;

    void read(const QString &key, Done done);
    void write(const QString &key, const QByteArray &data, Done done = {});
    void remove(const QString &key, Done done = {});
    // The reply carries the value written, or the unchanged one.
    void modify(const QString &key, Change change, Done done = {});

private:
    struct Job {
        SecretBackend::Operation operation;
        QString key;
        QByteArray data;
        Change change;
        Done done;
    };

    void runNext();
    // Starts one backend step; `next` gets its answer unless the job timed
    // out (or the store went away) first.
    void startStep(SecretBackend::Operation operation, const QString &key, const QByteArray &data,
                   std::function<void(const SecretReply &)> next);
    void finishJob(const SecretReply &reply);

    std::unique_ptr<SecretBackend> m_backend;
    int m_timeoutMs;
    std::deque<Job> m_queue;
    std::optional<Job> m_running;
    QTimer m_timer;
    quint64 m_step = 0;
};

} // namespace platform
