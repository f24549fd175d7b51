#pragma once
// The storage as the cloud tests' client sees it: the scripted test service
// in its storage-proxy mode (s3_proxy_service.py) in front of an S3Server.
// Each request's signature, security token and Content-MD5 are checked with
// botocore before it is forwarded; the service's reply rules inject delays
// and faults; it counts how many requests it held at once.

#include "platform/net/S3ClientSettings.h"
#include "tests/support/FakeService.h"

#include <QtCore/QStringList>

#include <memory>

namespace quiblet::test {

class S3Server;

class S3Proxy {
public:
    // Test credentials with a session token.
    static platform::AwsSignatureV4::Credentials testCredentials();

    explicit S3Proxy(const S3Server &server,
                     const platform::AwsSignatureV4::Credentials &credentials = testCredentials(),
                     const QString &region = QStringLiteral("us-east-1"));

    bool isRunning() const { return m_service && m_service->isRunning() && m_configured; }
    // Rules (faults, delays), records and the command line of the service.
    FakeService &service() { return *m_service; }

    // The proxy's endpoint in path style, the server's bucket, the
    // credentials and region it checks; no waits between retries.
    platform::net::S3ClientSettings clientSettings() const;

    // The most requests in hand at once since the start or the last clear.
    int peakConcurrency();
    // What the proxy found wrong, "METHOD path: problem", over every record
    // so far; empty when every request was sound.
    QStringList problems();
    // The records of one method, in arrival order.
    QJsonArray requests(const QString &method);

private:
    std::unique_ptr<FakeService> m_service;
    QString m_bucket;
    platform::AwsSignatureV4::Credentials m_credentials;
    QString m_region;
    bool m_configured = false;
};

} // namespace quiblet::test
