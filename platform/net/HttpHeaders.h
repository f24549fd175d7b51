#pragma once
// Header lists of requests and replies: name/value pairs in the order they
// go out or came in; names match without regard to case. Any thread.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>

#include <optional>

namespace platform::net {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The first value of a header; nothing when absent.
std::optional<QByteArray> headerValue(const HttpHeaders &headers, const QByteArray &name);
// Replaces every header of that name with one of the given value, at the end.
void setHeaderValue(HttpHeaders &headers, const QByteArray &name, const QByteArray &value);

} // namespace platform::net
