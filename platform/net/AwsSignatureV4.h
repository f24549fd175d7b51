#pragma once
// Signs object-storage (S3) requests with AWS Signature Version 4 on OpenSSL
// (HMAC-SHA256, SHA-256): the canonical request, the string to sign, the
// signing key, and either the "Authorization" header or a presigned URL.
//
// Paths and query parameters are given decoded; the signer encodes them
// once (each path segment on its own, "/" kept) and the HTTP client sends
// `encodedPath` and `canonicalQueryString` as they are, so what is signed is
// what goes on the wire. Uploads sign "UNSIGNED-PAYLOAD" and send
// "Content-MD5" among the signed headers; the storage checks the body
// against it. Immutable after construction; any thread.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

namespace platform {

class AwsSignatureV4 {
public:
    // Temporary credentials carry a session token; long-term keys leave it empty.
    struct Credentials {
        QString accessKeyId;
        QString secretAccessKey;
        QString sessionToken;
    };

    using HeaderList = QList<QPair<QByteArray, QByteArray>>;
    using QueryList = QList<QPair<QString, QString>>;

    // The payload hash of a body that is not hashed (uploads of files).
    static const QByteArray unsignedPayload;

    struct Request {
        QByteArray method = "GET";
        QString host;               // "bucket.s3.amazonaws.com" (with ":port" when not the default)
        QString path = QStringLiteral("/"); // decoded: "/user/77/<md5>_clip é.mov"
        QueryList query;            // decoded names and values, in any order
        HeaderList headers;         // further headers to send, all signed (Range, Content-MD5, Content-Type, ...)
        QByteArray payloadHash;     // lower-case hex SHA-256 of the body or unsignedPayload; empty: an empty body
    };

    explicit AwsSignatureV4(Credentials credentials, QString region = QStringLiteral("us-east-1"),
                            QString service = QStringLiteral("s3"));

    // The headers to send for `request` at `time`: its own headers, then
    // "x-amz-content-sha256", "x-amz-date", "x-amz-security-token" (with a
    // session token) and "Authorization". "host" is signed but not listed:
    // the HTTP client sends it from the URL.
    HeaderList signedHeaders(const Request &request, const QDateTime &time) const;

    // "https://host/path?query" with the authentication in the query, valid
    // for `expiresSeconds` from `time`; the payload is "UNSIGNED-PAYLOAD".
    QByteArray presignedUrl(const Request &request, const QDateTime &time, int expiresSeconds) const;

    // The steps of the header signature, for tests and diagnostics.
    QByteArray canonicalRequest(const Request &request, const QDateTime &time) const;
    QByteArray stringToSign(const QByteArray &canonicalRequest, const QDateTime &time) const;
    QByteArray signingKey(const QDate &date) const;

    // "/" kept, every segment percent-encoded once (UTF-8, unreserved kept).
    static QByteArray encodedPath(const QString &path);
    // Names and values encoded, sorted by name and then value, "&"-joined.
    static QByteArray canonicalQueryString(const QueryList &query);
    // RFC 3986 unreserved characters kept, every other byte of the UTF-8 as %XX.
    static QByteArray uriEncode(const QString &text);
    static QByteArray sha256Hex(const QByteArray &data);
    static QByteArray hmacSha256(const QByteArray &key, const QByteArray &data);

private:
    QByteArray credentialScope(const QDateTime &time) const;
    HeaderList headersToSend(const Request &request, const QDateTime &time) const;
    QByteArray signature(const QByteArray &canonical, const QDateTime &time) const;

    Credentials m_credentials;
    QString m_region;
    QString m_service;
};

} // namespace platform
