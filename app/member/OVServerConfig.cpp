/*
 * Checks the five identifying values one after another, then copies them unchanged into a new
 * configuration, so missing ones are stored too and the caller gets no sign of them.
 */
#include "app/member/OVServerConfig.h"

#include <cstdio>

namespace {

void warnWhenMissing(const QString &value, const char *warning)
{
    // Null and empty strings both count as missing.
    if (!value.isEmpty()) return;
    std::fputs(warning, stdout);
    // The text ends without a newline, so a buffered stdout could hold it back unless flushed.
    std::fflush(stdout);
}

} // namespace

OVServerConfig OVServerConfig::configWithAppClientID(const QString &clientID, const QString &clientSecret,
                                                     const QString &facebookID, const QString &appID,
                                                     const QString &bucketName)
{
    warnWhenMissing(clientID, "请完善Client ID, 否则Orvo 会员系统不可用！");
    warnWhenMissing(clientSecret, "请完善Client Secret, 否则Orvo 会员系统不可用！");
    warnWhenMissing(facebookID, "请完善Facebook ID，否则无法使用Facebook与会员绑定相关功能！");
    warnWhenMissing(appID, "请完善AppID, 否则Orvo 会员系统不可用！");
    warnWhenMissing(bucketName, "请完状况Bucket_Name,否则 Orvo 云端部分接口不可用！");
    OVServerConfig config;
    config.m_appClientID = clientID;
    config.m_appClientSecret = clientSecret;
    config.m_facebookID = facebookID;
    config.m_appID = appID;
    config.m_bucketName = bucketName;
    return config;
}
