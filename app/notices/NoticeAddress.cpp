/*
 * Decides which texts may be opened as web addresses and which service addresses may be sent to.
 * open() goes through webAddress(), which completes and checks the text, while maySend() judges
 * the address as given and adds no scheme.
 */
#include "app/notices/NoticeAddress.h"

#include "platform/net/UrlRules.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QDesktopServices>

namespace {

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// "scheme:" at the start that is not "host:port".
bool namesOtherScheme(const QString &text)
{
    // The lookahead spares ports: "example.com:8080" does not match, "mailto:a@b" does.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d+(/|$))"));
    return scheme.match(text).hasMatch();
}

} // namespace

QUrl NoticeAddress::webAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    QString candidate = trimmed;
    if (!trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        if (namesOtherScheme(trimmed)) return {};
        candidate = QStringLiteral("https://") + trimmed;
    }
    const QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid() || !isWebScheme(url.scheme()) || url.host().isEmpty()) return {};
    return url;
}

bool NoticeAddress::open(const QString &text)
{
    const QUrl url = webAddress(text);
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool NoticeAddress::maySend(const QString &url)
{
    const QUrl parsed(url);
    return isWebScheme(parsed.scheme()) && !parsed.host().isEmpty() &&
           !platform::net::UrlRules::isPlainRemote(url.toUtf8());
}
