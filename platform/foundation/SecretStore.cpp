/*
 * Runs secret operations one after another against a backend that answers later. Each request is
 * queued as a job and posts runNext, which takes the front job only when none is running;
 * finishJob reports the result and posts runNext again. A modify is one job of two steps, a read
 * and then a write, so no other job of this store comes between them. Posting means `done` is not
 * called from inside the request itself.
 */
#include "platform/foundation/SecretStore.h"

#include "platform/foundation/KeychainSecretBackend.h"
#include "platform/foundation/MainThread.h"

#include <QtCore/QPointer>

namespace platform {
namespace {

const QString kServiceName = QStringLiteral("Quiblet");

std::unique_ptr<SecretStore> &sharedSlot()
{
    static std::unique_ptr<SecretStore> store;
    return store;
}

} // namespace

SecretStore &SecretStore::shared()
{
    platform::assertMainThread("SecretStore::shared");
    std::unique_ptr<SecretStore> &store = sharedSlot();
    if (!store) store = std::make_unique<SecretStore>(std::make_unique<KeychainSecretBackend>(kServiceName));
    return *store;
}

// Destroys the store set before, so references obtained from shared() must not be kept across this
// call. After a null store, shared() builds the keychain one again.
void SecretStore::setShared(std::unique_ptr<SecretStore> store) { sharedSlot() = std::move(store); }

SecretStore::SecretStore(std::unique_ptr<SecretBackend> backend, int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_timeoutMs(timeoutMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        ++m_step; // a late answer of the abandoned step is ignored
        finishJob(SecretReply{Error{SecretReply::kErrorDomain, SecretReply::kTimedOut,
                                    {{QStringLiteral("message"), QStringLiteral("the secret service did not answer")}}},
                              std::nullopt});
    });
}

// Jobs still waiting are dropped without their `done` being called.
SecretStore::~SecretStore() = default;

void SecretStore::read(const QString &key, Done done)
{
    m_queue.push_back(Job{SecretBackend::Operation::Read, key, {}, {}, std::move(done)});
    QMetaObject::invokeMethod(this, &SecretStore::runNext, Qt::QueuedConnection);
}

void SecretStore::write(const QString &key, const QByteArray &data, Done done)
{
    m_queue.push_back(Job{SecretBackend::Operation::Write, key, data, {}, std::move(done)});
    QMetaObject::invokeMethod(this, &SecretStore::runNext, Qt::QueuedConnection);
}

void SecretStore::remove(const QString &key, Done done)
{
    m_queue.push_back(Job{SecretBackend::Operation::Remove, key, {}, {}, std::move(done)});
    QMetaObject::invokeMethod(this, &SecretStore::runNext, Qt::QueuedConnection);
}

void SecretStore::modify(const QString &key, Change change, Done done)
{
    m_queue.push_back(Job{SecretBackend::Operation::Read, key, {}, std::move(change), std::move(done)});
    QMetaObject::invokeMethod(this, &SecretStore::runNext, Qt::QueuedConnection);
}

void SecretStore::runNext()
{
    if (m_running || m_queue.empty()) return;
    m_running = std::move(m_queue.front());
    m_queue.pop_front();
    // Started once per job, not per step: with a bound of 5000 ms, a modify whose read took 4000
    // ms has 1000 ms left for its write.
    m_timer.start(m_timeoutMs);
    const Job &job = *m_running;
    if (!job.change) {
        startStep(job.operation, job.key, job.data, [this](const SecretReply &reply) { finishJob(reply); });
        return;
    }
    startStep(SecretBackend::Operation::Read, job.key, {}, [this](const SecretReply &current) {
        // A failed read, or a change that returns nothing, ends the job without writing, and
        // `done` gets the read's own reply.
        const std::optional<QByteArray> changed = current.ok() ? m_running->change(current.data) : std::nullopt;
        if (!changed) {
            finishJob(current);
            return;
        }
        startStep(SecretBackend::Operation::Write, m_running->key, *changed,
                  [this, value = *changed](const SecretReply &written) {
                      finishJob(written.ok() ? SecretReply{{}, value} : written);
                  });
    });
}

void SecretStore::startStep(SecretBackend::Operation operation, const QString &key, const QByteArray &data,
                            std::function<void(const SecretReply &)> next)
{
    // The answer must carry the number of the current step; one that comes after a time-out or a
    // newer step no longer matches. The QPointer covers a store destroyed while the backend is
    // still working, so `next` may use `this`.
    const quint64 step = ++m_step;
    QPointer<SecretStore> self(this);
    m_backend->start(operation, key, data, [self, step, next = std::move(next)](const SecretReply &reply) {
        if (!self || self->m_step != step) return;
        next(reply);
    });
}

void SecretStore::finishJob(const SecretReply &reply)
{
    if (!m_running) return;
    m_timer.stop();
    // The job is taken out and the slot cleared before `done` runs, so a callback that makes new
    // requests finds the store idle.
    const Job job = std::move(*m_running);
    m_running.reset();
    if (job.done) job.done(reply);
    QMetaObject::invokeMethod(this, &SecretStore::runNext, Qt::QueuedConnection);
}

} // namespace platform
