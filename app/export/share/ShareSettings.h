#pragma once
// The deployment settings of the share sites (user defaults, empty unless a
// deployment sets them) and the "not configured" answer of an adaptor
// whose settings are missing.

#include "platform/foundation/Error.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace share {

inline const QString kTuveliaHostKey = QStringLiteral("TuveliaHost");
inline const QString kIQiYiAPIHostKey = QStringLiteral("iQiYiAPIHost");
inline const QString kIQiYiUploadHostKey = QStringLiteral("iQiYiUploadHost");
inline const QString kIQiYiClientIDKey = QStringLiteral("iQiYiClientID");
inline const QString kIQiYiClientSecretKey = QStringLiteral("iQiYiClientSecret");

// The setting's text, trailing "/" trimmed.
QString setting(const QString &key);
// True when every setting named has a value.
bool configured(const QStringList &keys);

// The error domain of the share adaptors and their codes.
inline const QString kErrorDomain = QStringLiteral("Share");
inline constexpr int kNotConfigured = 1;
inline constexpr int kUnsafeAddress = 2;
inline constexpr int kFileUnreadable = 3;
platform::Error notConfigured(const QString &site);

} // namespace share
