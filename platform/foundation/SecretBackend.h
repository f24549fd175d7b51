#pragma once
// Where the secret store keeps its entries: the system's secret service, or
// (in tests) memory. One operation at a time is started by SecretStore, on
// the main thread; the backend answers through `done` on the main thread,
// later (never inside start), at most once.

#include "platform/foundation/SecretReply.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

namespace platform {

class SecretBackend {
public:
    enum class Operation { Read, Write, Remove };
    using Done = std::function<void(const SecretReply &reply)>;

    virtual ~SecretBackend() = default;
    // `data` is the value to write (Write only).
    virtual void start(Operation operation, const QString &key, const QByteArray &data, Done done) = 0;
};

} // namespace platform
