/*
 * Finds and replaces headers in a list by name, ignoring case.
 */
#include "platform/net/HttpHeaders.h"

namespace platform::net {

std::optional<QByteArray> headerValue(const HttpHeaders &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        // A header present with an empty value yields an empty array, which differs from nullopt.
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return std::nullopt;
}

void setHeaderValue(HttpHeaders &headers, const QByteArray &name, const QByteArray &value)
{
    headers.removeIf([&](const auto &entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

} // namespace platform::net
