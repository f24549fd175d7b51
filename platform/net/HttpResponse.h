#pragma once
// What came back for one HttpRequest: status, headers and body of the last
// response (after the redirects that were followed), or the transport error
// that ended the transfer (with whatever had arrived by then).

#include "platform/foundation/Error.h"
#include "platform/net/HttpHeaders.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringConverter>

namespace platform::net {

struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
    // The URL of the last request made (the original one when no redirect
    // was followed).
    QByteArray url;
    // Empty for every finished exchange, whatever its status.
    platform::Error error;

    // The character set the Content-Type names ("text/html; charset=gbk"),
    // empty when it names none.
    QByteArray charset() const;
    // The body as text in the reply's character set, else in `fallback`
    // (also when the named set is unknown).
    QString text(QStringConverter::Encoding fallback) const;
};

} // namespace platform::net
