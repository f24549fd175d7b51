#pragma once
// The rules every request follows about where it may go and how its URL is
// written to the wire and to the log. Pure functions; any thread.

#include <QtCore/QByteArray>

namespace platform::net {

class UrlRules {
public:
    UrlRules() = delete;

    // The URL text with every byte a URL cannot hold (controls, space,
    // non-ASCII, " < > \ ^ ` { | }) percent-encoded; reserved characters and
    // existing %-escapes stay as they are.
    static QByteArray wireForm(const QByteArray &url);

    // "scheme://host:port/path" of a URL: no user, query or fragment, so it
    // can be logged.
    static QByteArray logForm(const QByteArray &url);

    // True for http:// URLs whose host is not this machine ("localhost",
    // 127.0.0.0/8, ::1): nothing secret may travel to them.
    static bool isPlainRemote(const QByteArray &url);

    // Whether a redirect from `from` to `to` (already resolved) is followed:
    // only from https to https on the same host and port.
    static bool mayRedirect(const QByteArray &from, const QByteArray &to);

    // `location` (a Location header) resolved against `base`.
    static QByteArray resolved(const QByteArray &base, const QByteArray &location);
};

} // namespace platform::net
