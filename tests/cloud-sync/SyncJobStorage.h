#pragma once
// The sync fixture on a real S3-compatible storage: s3rver behind the
// checking proxy as the storage, the scripted service as data center with
// the object list read from the bucket two keys a page, and a client of
// our own to read what was stored. Fails when s3rver does not start.

#include "tests/cloud-sync/SyncFixture.h"

#include "platform/net/S3Client.h"

#include "tests/support/S3Proxy.h"

#include <memory>

class SyncJobStorage : public SyncFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The data center's replies with the proxy's credentials; the object
    // list is the bucket's.
    void replyStorageCredentials();
    // The keys the proxy saw written, in arrival order, since the last clear.
    QStringList storedKeys();
    // A stored object's bytes; empty when there is none.
    QByteArray storedObject(const QString &key);
    // The path of a key as requests to the proxy carry it.
    QString proxyPath(const QString &key) const;

    std::unique_ptr<quiblet::test::S3Proxy> m_proxy;
    std::unique_ptr<platform::net::S3Client> m_client;
};
