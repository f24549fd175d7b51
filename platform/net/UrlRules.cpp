/*
 * Percent-encodes URL text and decides where requests and redirects may go. URLs are parsed
 * through parsed(), which runs wireForm() first so that QUrl's strict mode does not refuse one
 * merely for a raw space or non-ASCII byte. The functions share no state.
 */
#include "platform/net/UrlRules.h"

#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>

namespace platform::net {
namespace {

// '%' is not in the list, so existing escapes survive and a second wireForm() pass changes
// nothing.
bool mustEscape(unsigned char byte)
{
    if (byte <= 0x20 || byte >= 0x7f) return true;
    switch (byte) {
    case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
        return true;
    default:
        return false;
    }
}

QUrl parsed(const QByteArray &url) { return QUrl::fromEncoded(UrlRules::wireForm(url), QUrl::StrictMode); }

// Fills in the default port, so an https URL without a port matches one that names 443 in
// mayRedirect().
int effectivePort(const QUrl &url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); }

} // namespace

QByteArray UrlRules::wireForm(const QByteArray &url)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(url.size());
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (mustEscape(byte)) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray UrlRules::logForm(const QByteArray &url)
{
    const QUrl parts = parsed(url);
    if (!parts.isValid()) return QByteArrayLiteral("(invalid URL)");
    return parts.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

bool UrlRules::isPlainRemote(const QByteArray &url)
{
    const QUrl parts = parsed(url);
    if (parts.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) return false;
    const QString host = parts.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return false;
    // A host that is no IP literal gives a null address, which is not loopback, so other names
    // count as remote without a lookup.
    return !QHostAddress(host).isLoopback();
}

bool UrlRules::mayRedirect(const QByteArray &from, const QByteArray &to)
{
    const QUrl source = parsed(from);
    const QUrl target = parsed(to);
    const QLatin1String https("https");
    return source.scheme() == https && target.scheme() == https
        && source.host().compare(target.host(), Qt::CaseInsensitive) == 0
        && effectivePort(source) == effectivePort(target);
}

QByteArray UrlRules::resolved(const QByteArray &base, const QByteArray &location)
{
    // A relative location "c" against the path /a/b gives /a/c; tolerant parsing also accepts a
    // stray '%' in the header.
    return parsed(base).resolved(QUrl::fromEncoded(wireForm(location), QUrl::TolerantMode)).toEncoded();
}

} // namespace platform::net
