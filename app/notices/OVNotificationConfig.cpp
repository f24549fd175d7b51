/*
 * Builds the client's configuration: a null identifier is warned about yet still stored, and an
 * empty, non-null one passes without warning.
 */
#include "app/notices/OVNotificationConfig.h"

#include <QtCore/QLoggingCategory>

OVNotificationConfig OVNotificationConfig::configWithappBundleID(const QString &appBundleID)
{
    if (appBundleID.isNull())
        qWarning("The notice client has no application bundle identifier: configure it before registering.");
    OVNotificationConfig config;
    config.setAppBundleID(appBundleID);
    return config;
}
