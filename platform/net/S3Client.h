#pragma once
// Object storage (S3) requests on HttpClient, signed with our Signature
// Version 4: uploads of files (the body unsigned, "Content-MD5" signed and
// checked by the storage; multipart above the settings' threshold under the
// same key), downloads streamed into a file, with retries of transport
// errors, 5xx and 429 replies. Blocking: worker threads only; one client
// may serve any number of workers at once. The log shows no credential,
// token or signature (HttpClient logs method and path only).

#include "platform/net/HttpResponse.h"
#include "platform/net/S3ClientSettings.h"

#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>

class QFileDevice;

namespace platform::net {

struct HttpRequest;

class S3Client {
public:
    using AbortFlag = std::shared_ptr<std::atomic<bool>>;
    using Progress = std::function<void(qint64 done, qint64 total)>;

    explicit S3Client(S3ClientSettings settings);

    const S3ClientSettings &settings() const { return m_settings; }

    // Uploads `filePath` under `key`; `md5Hex` is the file's MD5 (sent as
    // Content-MD5 of single uploads). Success: no error and a 2xx status.
    HttpResponse putFile(const QString &key, const QString &filePath, const QString &md5Hex,
                         const AbortFlag &abort = {}, const Progress &progress = {}) const;
    // Downloads `key` into `file` (emptied before each try); the file holds
    // the object only when the reply is a 2xx without error.
    HttpResponse getToFile(const QString &key, QFileDevice &file, const AbortFlag &abort = {},
                           const Progress &progress = {}) const;
    // Any request on an object, for listing, deleting and tests.
    HttpResponse send(const QByteArray &method, const QString &key, const AwsSignatureV4::QueryList &query = {},
                      const QByteArray &body = {}, const AbortFlag &abort = {}) const;

    // The URL of `key` with its path encoded once and the query sorted.
    QByteArray objectUrl(const QString &key, const AwsSignatureV4::QueryList &query = {}) const;
    static bool isSuccess(const HttpResponse &response);
    // Transport errors (not aborts or file errors), 5xx and 429.
    static bool isRetryable(const HttpResponse &response);

private:
    HttpRequest signedRequest(const QByteArray &method, const QString &key, const AwsSignatureV4::QueryList &query,
                              AwsSignatureV4::HeaderList headers, const QByteArray &payloadHash,
                              const AbortFlag &abort) const;
    HttpResponse performWithRetries(const std::function<HttpResponse()> &attempt, const AbortFlag &abort) const;
    HttpResponse putParts(const QString &key, const QString &filePath, qint64 size, const AbortFlag &abort,
                          const Progress &progress) const;
    QString objectPath(const QString &key) const;
    QString host() const;

    S3ClientSettings m_settings;
    AwsSignatureV4 m_signer;
};

} // namespace platform::net
