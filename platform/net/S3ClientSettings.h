#pragma once
// Where the object storage is and how its requests behave: endpoint, region,
// addressing style, bucket, credentials, time limits, retries and the size
// from which uploads go in parts. A value; travels with the client to its
// workers.
//
// `current()` reads the user defaults: "cloudStorageEndpoint",
// "cloudStorageRegion", "cloudStoragePathStyle" (a boolean),
// "cloudStorageConnectTimeout" and "cloudStorageStallTimeout" (seconds), and
// the trusted authorities of every request ("networkCAFile"); an absent or
// unusable value keeps the default below. The bucket and the credentials
// are the owner's to fill in.

#include "platform/net/AwsSignatureV4.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace platform::net {

struct S3ClientSettings {
    // "https://s3.amazonaws.com" or a compatible service ("http://127.0.0.1:4568").
    QString endpoint = QStringLiteral("https://s3.amazonaws.com");
    QString region = QStringLiteral("us-east-1");
    // true: "<endpoint>/<bucket>/<key>"; false: "<scheme>://<bucket>.<host>/<key>".
    bool pathStyle = false;
    QString bucket;
    platform::AwsSignatureV4::Credentials credentials;
    // A PEM file of the authorities to trust instead of the system's.
    QString caFile;
    int connectTimeoutMs = 10000;
    // A transfer that moves no byte for this long fails (and may be retried).
    int stallTimeoutMs = 30000;
    // The waits before the retries of a request that failed in transport or
    // got a 5xx or 429 reply; other replies are never retried.
    QList<int> retryDelaysMs = {1000, 2000};
    // Uploads larger than this go in parts of `partBytes` (single requests
    // are limited to 5 GiB).
    qint64 multipartThresholdBytes = 5LL * 1024 * 1024 * 1024;
    qint64 partBytes = 512LL * 1024 * 1024;

    // Main thread only.
    static S3ClientSettings current();
};

} // namespace platform::net
