#pragma once
// The error value handed to completion callbacks: a domain, a code and a
// dictionary of details (for example {"message": "file not exist"}).

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace platform {

struct Error {
    QString domain;
    int code = 0;
    QVariantMap userInfo;

    bool isNull() const { return domain.isEmpty() && code == 0 && userInfo.isEmpty(); }
    QString message() const { return userInfo.value(QStringLiteral("message")).toString(); }
    bool operator==(const Error &) const = default;
};

} // namespace platform
