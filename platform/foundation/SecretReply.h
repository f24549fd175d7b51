#pragma once
// The answer of one secret-store operation: an error, or success with (for
// reads) the entry's bytes when it exists. A missing entry is not an error.

#include "platform/foundation/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace platform {

struct SecretReply {
    static inline const QString kErrorDomain = QStringLiteral("SecretStore");
    static constexpr int kUnavailable = 1;  // no secret service, refused, locked, ...
    static constexpr int kTimedOut = 2;     // no answer within the store's bound

    Error error;
    std::optional<QByteArray> data;

    bool ok() const { return error.isNull(); }
};

} // namespace platform
