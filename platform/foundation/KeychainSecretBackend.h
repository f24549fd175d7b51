#pragma once
// Secret-store entries in the system's secret service through QtKeychain:
// one entry per key under one service name, stored as bytes, with the
// insecure file fallback off. Main thread only.

#include "platform/foundation/SecretBackend.h"

namespace platform {

class KeychainSecretBackend : public SecretBackend {
public:
    explicit KeychainSecretBackend(QString serviceName);
    void start(Operation operation, const QString &key, const QByteArray &data, Done done) override;

private:
    QString m_serviceName;
};

} // namespace platform
