#pragma once
// How the application identifies itself to the member service: client id
// and secret, Facebook application id, application id and bucket name.
// Made once at launch; a missing value only prints its warning.

#include <QtCore/QString>

class OVServerConfig {
public:
    // Each missing (null) value prints its warning to standard output,
    // without a line break, in the order of the arguments.
    static OVServerConfig configWithAppClientID(const QString &clientID, const QString &clientSecret,
                                                const QString &facebookID, const QString &appID,
                                                const QString &bucketName = {});

    QString appClientID() const { return m_appClientID; }
    QString appClientSecret() const { return m_appClientSecret; }
    QString facebookID() const { return m_facebookID; }
    QString appID() const { return m_appID; }
    QString bucketName() const { return m_bucketName; }
    // Nothing sets it; the converter calls send it as "device_token".
    QString deviceToken() const { return m_deviceToken; }
    void setDeviceToken(const QString &token) { m_deviceToken = token; }

private:
    QString m_appClientID;
    QString m_appClientSecret;
    QString m_facebookID;
    QString m_appID;
    QString m_bucketName;
    QString m_deviceToken;
};
