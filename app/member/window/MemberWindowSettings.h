#pragma once
// The addresses the member window opens or writes to, as user defaults
// (empty unless a deployment sets them): the cloud web site, the support
// address and the maker's pages; and the one way the window opens a page,
// in the user's browser (http and https only).

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

namespace memberwindow {

inline const QString kCloudWebSiteKey = QStringLiteral("CloudWebSiteURL");
inline const QString kSupportEmailKey = QStringLiteral("SupportEmailAddress");
// The maker's pages the window links to.
inline const QString kOtherAppPageKey = QStringLiteral("OtherAppPageURL");
inline const QString kProductPageKey = QStringLiteral("ProductOverviewURL");
inline const QString kFacebookPageKey = QStringLiteral("FacebookPageURL");
inline const QString kTwitterPageKey = QStringLiteral("TwitterPageURL");
inline const QString kNewsletterPageKey = QStringLiteral("NewsletterPageURL");

// The cloud web site without a trailing "/"; empty when not set.
QString cloudWebSite();
QString supportEmailAddress();
// The address a page setting holds (trimmed; empty when not set).
QString pageAddress(const QString &key);
// Opens an http or https address in the user's browser; false (nothing
// opened) for an empty address or another scheme.
bool openInBrowser(const QString &address);
// Replaces the browser (tests record the addresses); empty restores it.
void setBrowserOpener(std::function<bool(const QUrl &)> opener);

} // namespace memberwindow
