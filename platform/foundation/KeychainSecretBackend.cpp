/*
 * Turns each read, write or remove into one QtKeychain job, and the job's outcome into a
 * SecretReply. start() builds the job, sets its options and key, connects the finish handler and
 * only then starts it; the handler passes what replyOf makes of the job to the caller's callback.
 */
#include "platform/foundation/KeychainSecretBackend.h"

#include <qt6keychain/keychain.h>

namespace platform {
namespace {

QKeychain::Job *makeJob(SecretBackend::Operation operation, const QString &service, const QByteArray &data)
{
    switch (operation) {
    case SecretBackend::Operation::Read:
        return new QKeychain::ReadPasswordJob(service);
    case SecretBackend::Operation::Write: {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setBinaryData(data);
        return job;
    }
    case SecretBackend::Operation::Remove:
        return new QKeychain::DeletePasswordJob(service);
    }
    return nullptr;
}

SecretReply replyOf(SecretBackend::Operation operation, QKeychain::Job *job)
{
    if (job->error() == QKeychain::NoError) {
        if (operation != SecretBackend::Operation::Read) return {};
        // The cast holds because makeJob builds a ReadPasswordJob for Read, and start() gives both
        // functions the same operation.
        return SecretReply{{}, static_cast<QKeychain::ReadPasswordJob *>(job)->binaryData()};
    }
    // A missing entry reads as none and is removed already.
    if (job->error() == QKeychain::EntryNotFound) return {};
    return SecretReply{Error{SecretReply::kErrorDomain, SecretReply::kUnavailable,
                             {{QStringLiteral("message"), job->errorString()},
                              {QStringLiteral("keychainError"), static_cast<int>(job->error())}}},
                       std::nullopt};
}

} // namespace

KeychainSecretBackend::KeychainSecretBackend(QString serviceName)
    : m_serviceName(std::move(serviceName))
{
}

void KeychainSecretBackend::start(Operation operation, const QString &key, const QByteArray &data, Done done)
{
    QKeychain::Job *job = makeJob(operation, m_serviceName, data);
    // The job deletes itself once finished, so nothing here owns it or keeps its pointer.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    // Connected before start(), so the end cannot be missed.
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [operation, done = std::move(done)](QKeychain::Job *finished) { done(replyOf(operation, finished)); });
    job->start();
}

} // namespace platform
