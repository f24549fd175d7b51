#pragma once
// One HTTP request as a value: built on any thread, handed to
// HttpClient::perform on a worker. Headers go out exactly as listed (the
// client adds none of its own), the method exactly as spelled.

#include "platform/net/HttpHeaders.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace platform::net {

struct HttpRequest {
    // The URL text as the caller wrote it; bytes a URL cannot hold (spaces,
    // non-ASCII, quotes, ...) are percent-encoded on the way out, everything
    // else (query separators included) goes out unchanged.
    QByteArray url;
    QByteArray method = QByteArrayLiteral("GET");
    HttpHeaders headers;
    // Sent (with its Content-Length) whenever it is not empty or the method
    // is "POST".
    QByteArray body;
    // The whole transfer (connect, send, receive, redirects) ends with a
    // time-out error after this long; always bounded.
    int timeoutMs = 60000;
    // A PEM file of the certificate authorities to trust instead of the
    // system's; empty: the system's. Certificate and host-name checks are
    // always on.
    QString caFile;
};

} // namespace platform::net
