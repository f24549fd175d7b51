#pragma once
// The addresses the member window opens or writes to, as user defaults
// (empty unless a deployment sets them): the cloud web site and the support
// address.

#include <QtCore/QString>

namespace memberwindow {

inline const QString kCloudWebSiteKey = QStringLiteral("CloudWebSiteURL");
inline const QString kSupportEmailKey = QStringLiteral("SupportEmailAddress");

// The cloud web site without a trailing "/"; empty when not set.
QString cloudWebSite();
QString supportEmailAddress();

} // namespace memberwindow
