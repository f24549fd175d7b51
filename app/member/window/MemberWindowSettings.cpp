/*
 * Reads the member window's addresses from the user defaults on each call, trimmed and uncached,
 * and hands web pages to a replaceable opener or the desktop's browser.
 */
#include "app/member/window/MemberWindowSettings.h"

#include "platform/foundation/UserDefaults.h"

#include <QtGui/QDesktopServices>

namespace memberwindow {

QString cloudWebSite()
{
    // Blanks go before slashes, so "site// " ends as "site".
    QString site = platform::UserDefaults::standard().stringForKey(kCloudWebSiteKey).trimmed();
    while (site.endsWith(QLatin1Char('/'))) site.chop(1);
    return site;
}

QString supportEmailAddress()
{
    return platform::UserDefaults::standard().stringForKey(kSupportEmailKey).trimmed();
}

QString pageAddress(const QString &key)
{
    return platform::UserDefaults::standard().stringForKey(key).trimmed();
}

namespace {

std::function<bool(const QUrl &)> &browserOpener()
{
    // Built on first use; openInBrowser() and setBrowserOpener() share this one instance.
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

} // namespace

bool openInBrowser(const QString &address)
{
    const QUrl url(address.trimmed());
    // QUrl lower-cases the scheme, so "HTTPS" passes; text without a scheme is refused.
    if (address.trimmed().isEmpty() || !url.isValid()
        || (url.scheme() != QStringLiteral("https") && url.scheme() != QStringLiteral("http")))
        return false;
    if (const auto &opener = browserOpener()) return opener(url);
    return QDesktopServices::openUrl(url);
}

void setBrowserOpener(std::function<bool(const QUrl &)> opener)
{
    browserOpener() = std::move(opener);
}

} // namespace memberwindow
