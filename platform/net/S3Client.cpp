/*
 * Builds, signs and sends object storage requests, repeating those that fail in a way worth
 * retrying. Each try goes through signedRequest() and HttpClient::perform() inside
 * performWithRetries(), so it is signed anew. Uploads above the threshold run as a sequence: a
 * POST opens the upload, one PUT sends each part, and a last POST joins them. Methods are const
 * and keep the state of a transfer in locals; the abort flag is what a caller on another thread
 * uses to stop one.
 */
#include "platform/net/S3Client.h"

#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtCore/QXmlStreamReader>

#include <algorithm>

namespace platform::net {

namespace {

// Every byte a transfer may take once connected and moving; the stall limit
// ends transfers that stop.
constexpr int kTransferLimitMs = 24 * 60 * 60 * 1000;
// The longest sleep between two looks at the abort flag, so a cancelled retry wait ends soon
// instead of after the whole delay.
constexpr int kAbortPollMs = 50;

// A null flag means the caller gave no way to abort.
bool aborted(const S3Client::AbortFlag &abort) { return abort && abort->load(); }

void waitUnlessAborted(int ms, const S3Client::AbortFlag &abort)
{
    // A wait of 120 ms sleeps 50, 50 and 20, looking at the flag before each sleep.
    for (int waited = 0; waited < ms && !aborted(abort); waited += kAbortPollMs) {
        QThread::msleep(static_cast<unsigned long>(std::min(kAbortPollMs, ms - waited)));
    }
}

// The base64 MD5 of a file range, as Content-MD5 carries it; empty when the
// range cannot be read.
QByteArray rangeMD5(const QString &path, qint64 offset, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    constexpr qint64 kBlock = 1024 * 1024;
    while (length > 0) {
        const QByteArray block = file.read(std::min(kBlock, length));
        // An empty read with bytes still due means a read error or a file shorter than the range;
        // a digest of fewer bytes would not match the part.
        if (block.isEmpty()) return {};
        hash.addData(block);
        length -= block.size();
    }
    return hash.result().toBase64();
}

QString uploadIdOf(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // readNextStartElement() also returns false at an end element, so atEnd() is what keeps the
    // scan going past closed elements.
    while (reader.readNextStartElement() || !reader.atEnd()) {
        if (reader.isStartElement() && reader.name() == QLatin1String("UploadId")) return reader.readElementText();
        if (reader.hasError()) break;
    }
    return {};
}

QByteArray completionBody(const QList<QByteArray> &etags)
{
    QByteArray body = "<CompleteMultipartUpload xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">";
    // The part number is the list position plus one, so the list must hold the ETags in upload
    // order without gaps. Escaping covers the quotes that ETags usually carry.
    for (qsizetype i = 0; i < etags.size(); ++i) {
        body += "<Part><PartNumber>" + QByteArray::number(i + 1) + "</PartNumber><ETag>" + QString::fromLatin1(etags[i]).toHtmlEscaped().toLatin1()
            + "</ETag></Part>";
    }
    return body + "</CompleteMultipartUpload>";
}

// Gives a local failure the shape of a transport error, so callers and isRetryable() judge both
// the same way by `code`.
HttpResponse failure(int code, const QString &message)
{
    HttpResponse response;
    response.error = platform::Error{HttpClient::kErrorDomain, code, {{QStringLiteral("message"), message}}};
    return response;
}

} // namespace

// The signer copies from m_settings, not from the moved-from parameter, which relies on m_settings
// being declared before m_signer.
S3Client::S3Client(S3ClientSettings settings)
    : m_settings(std::move(settings))
    , m_signer(m_settings.credentials, m_settings.region)
{
}

bool S3Client::isSuccess(const HttpResponse &response)
{
    return response.error.isNull() && response.statusCode >= 200 && response.statusCode < 300;
}

bool S3Client::isRetryable(const HttpResponse &response)
{
    // An error decides alone, whatever the status. Aborts, file errors and invalid requests would
    // end the same way again, so they are left out.
    if (!response.error.isNull()) {
        return response.error.code != HttpClient::kAborted && response.error.code != HttpClient::kFileError
            && response.error.code != HttpClient::kInvalidRequest;
    }
    return response.statusCode >= 500 || response.statusCode == 429;
}

QString S3Client::host() const
{
    const QUrl url(m_settings.endpoint);
    QString text = m_settings.pathStyle ? url.host() : m_settings.bucket + QLatin1Char('.') + url.host();
    if (url.port() > 0) text += QLatin1Char(':') + QString::number(url.port());
    return text;
}

QString S3Client::objectPath(const QString &key) const
{
    return m_settings.pathStyle ? QLatin1Char('/') + m_settings.bucket + QLatin1Char('/') + key : QLatin1Char('/') + key;
}

QByteArray S3Client::objectUrl(const QString &key, const AwsSignatureV4::QueryList &query) const
{
    const QUrl endpoint(m_settings.endpoint);
    QByteArray url = endpoint.scheme().toUtf8() + "://" + host().toUtf8() + AwsSignatureV4::encodedPath(objectPath(key));
    // The URL carries the signer's own canonical form of the query, so what is sent matches what
    // is signed.
    if (!query.isEmpty()) url += '?' + AwsSignatureV4::canonicalQueryString(query);
    return url;
}

HttpRequest S3Client::signedRequest(const QByteArray &method, const QString &key, const AwsSignatureV4::QueryList &query,
                                    AwsSignatureV4::HeaderList headers, const QByteArray &payloadHash,
                                    const AbortFlag &abort) const
{
    AwsSignatureV4::Request toSign;
    toSign.method = method;
    toSign.host = host();
    toSign.path = objectPath(key);
    toSign.query = query;
    toSign.headers = std::move(headers);
    toSign.payloadHash = payloadHash;
    HttpRequest request;
    request.method = method;
    request.url = objectUrl(key, query);
    // The signature covers the current time and the service refuses stale ones, so this must run
    // once per try, not once per transfer.
    request.headers = m_signer.signedHeaders(toSign, QDateTime::currentDateTimeUtc());
    request.caFile = m_settings.caFile;
    request.timeoutMs = kTransferLimitMs;
    request.connectTimeoutMs = m_settings.connectTimeoutMs;
    request.stallTimeoutMs = m_settings.stallTimeoutMs;
    request.abortFlag = abort;
    return request;
}

HttpResponse S3Client::performWithRetries(const std::function<HttpResponse()> &attempt, const AbortFlag &abort) const
{
    // The first try runs unconditionally; each entry of retryDelaysMs then allows one more, so
    // {1000, 2000} means three tries at most. An abort during a wait returns the response of the
    // try before it.
    HttpResponse response = attempt();
    for (const int delayMs : m_settings.retryDelaysMs) {
        if (!isRetryable(response) || aborted(abort)) break;
        waitUnlessAborted(delayMs, abort);
        if (aborted(abort)) break;
        response = attempt();
    }
    return response;
}

HttpResponse S3Client::send(const QByteArray &method, const QString &key, const AwsSignatureV4::QueryList &query,
                            const QByteArray &body, const AbortFlag &abort) const
{
    return performWithRetries(
        [&] {
            const QByteArray payloadHash = body.isEmpty() ? QByteArray() : AwsSignatureV4::sha256Hex(body);
            HttpRequest request = signedRequest(method, key, query, {}, payloadHash, abort);
            request.body = body;
            return HttpClient::perform(request);
        },
        abort);
}

HttpResponse S3Client::putFile(const QString &key, const QString &filePath, const QString &md5Hex,
                               const AbortFlag &abort, const Progress &progress) const
{
    const QFileInfo info(filePath);
    if (!info.isFile()) return failure(HttpClient::kFileError, QStringLiteral("upload file missing"));
    // A file of exactly the threshold still goes as one request. `md5Hex` is not passed on,
    // because putParts() computes a digest for each part.
    if (info.size() > m_settings.multipartThresholdBytes) return putParts(key, filePath, info.size(), abort, progress);
    // Content-MD5 takes the base64 of the 16 raw digest bytes, not of their hex text.
    const QByteArray contentMD5 = QByteArray::fromHex(md5Hex.toLatin1()).toBase64();
    return performWithRetries(
        [&] {
            HttpRequest request = signedRequest("PUT", key, {}, {{"Content-MD5", contentMD5}},
                                                AwsSignatureV4::unsignedPayload, abort);
            request.bodyFile = filePath;
            request.progress = progress;
            return HttpClient::perform(request);
        },
        abort);
}

HttpResponse S3Client::putParts(const QString &key, const QString &filePath, qint64 size, const AbortFlag &abort,
                                const Progress &progress) const
{
    // The reply to this POST names the upload id that the part, completion and removal requests
    // must carry.
    const HttpResponse started = send("POST", key, {{QStringLiteral("uploads"), QString()}}, {}, abort);
    if (!isSuccess(started)) return started;
    const QString uploadId = uploadIdOf(started.body);
    if (uploadId.isEmpty()) return failure(HttpClient::kConnectionFailure, QStringLiteral("no upload id"));
    // A size of zero or less would keep the loop below from advancing.
    const qint64 partBytes = std::max<qint64>(1, m_settings.partBytes);
    // Its size gives the next part number and, after the loop, tells whether all parts arrived.
    QList<QByteArray> etags;
    HttpResponse last;
    // With 512 MiB parts, a file of 1200 MiB goes as 512, 512 and 176 MiB.
    for (qint64 offset = 0; offset < size; offset += partBytes) {
        const qint64 length = std::min(partBytes, size - offset);
        const QString partNumber = QString::number(etags.size() + 1);
        const AwsSignatureV4::QueryList query = {{QStringLiteral("partNumber"), partNumber},
                                                 {QStringLiteral("uploadId"), uploadId}};
        last = performWithRetries(
            [&] {
                const QByteArray contentMD5 = rangeMD5(filePath, offset, length);
                // kFileError is not retryable, so an unreadable file ends the upload without
                // further waits.
                if (contentMD5.isEmpty()) return failure(HttpClient::kFileError, QStringLiteral("upload file unreadable"));
                HttpRequest request = signedRequest("PUT", key, query, {{"Content-MD5", contentMD5}},
                                                    AwsSignatureV4::unsignedPayload, abort);
                request.bodyFile = filePath;
                request.bodyFileOffset = offset;
                request.bodyFileLength = length;
                // Shifts the part's count to a position in the whole file. A retried part starts
                // again, so the reported position may fall back. The captured references hold
                // because perform() blocks.
                if (progress) request.progress = [&](qint64 done, qint64) { progress(offset + done, size); };
                return HttpClient::perform(request);
            },
            abort);
        const std::optional<QByteArray> etag = headerValue(last.headers, "ETag");
        // A part without an ETag cannot be listed in the completion request, so even a 2xx reply
        // stops here.
        if (!isSuccess(last) || !etag) break;
        etags.append(*etag);
    }
    // Each ETag counts as a full part: for 1200 MiB, three give 1536 and pass, while two give 1024
    // and mean the loop broke off.
    if (etags.size() * partBytes < size) {
        // Goes without the abort flag, which may be what stopped the parts and would stop this
        // request too. Its result is ignored so that the caller gets the failure that came first.
        send("DELETE", key, {{QStringLiteral("uploadId"), uploadId}});
        return isSuccess(last) ? failure(HttpClient::kConnectionFailure, QStringLiteral("part without ETag")) : last;
    }
    return send("POST", key, {{QStringLiteral("uploadId"), uploadId}}, completionBody(etags), abort);
}

HttpResponse S3Client::getToFile(const QString &key, QFileDevice &file, const AbortFlag &abort,
                                 const Progress &progress) const
{
    return performWithRetries(
        [&] {
            // Without this, bytes of a broken reply would stay in the file ahead of, or behind,
            // those of the next try.
            if (!file.seek(0) || !file.resize(0)) return failure(HttpClient::kFileError, QStringLiteral("download file unwritable"));
            HttpRequest request = signedRequest("GET", key, {}, {}, {}, abort);
            request.replyDevice = &file;
            request.progress = progress;
            HttpResponse response = HttpClient::perform(request);
            // Buffered bytes may fail to reach the disk only now, for instance when it is full; a
            // 2xx reply alone would then pass off an incomplete file as the object.
            if (isSuccess(response) && !file.flush()) return failure(HttpClient::kFileError, QStringLiteral("download file unwritable"));
            return response;
        },
        abort);
}

} // namespace platform::net
