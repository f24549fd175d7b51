#include "app/member/window/MemberWindowSettings.h"

#include "platform/foundation/UserDefaults.h"

namespace memberwindow {

QString cloudWebSite()
{
    QString site = platform::UserDefaults::standard().stringForKey(kCloudWebSiteKey).trimmed();
    while (site.endsWith(QLatin1Char('/'))) site.chop(1);
    return site;
}

QString supportEmailAddress()
{
    return platform::UserDefaults::standard().stringForKey(kSupportEmailKey).trimmed();
}

} // namespace memberwindow
