/*
 * Uploads a movie to Youku in one chain of requests, started by upload and ended by finish. The
 * chain opens the browser for a code, trades it for an access token, creates the upload, sends the
 * slices one after another and commits them. Each step starts the next from its reply and leaves
 * what later steps need in members, such as the two tokens and the slice address. A failed step
 * finishes with false; no slice is sent twice by this code. Replies are tied to m_context, and the
 * stored callback keeps the adaptor alive while the chain runs.
 */
#include "app/export/share/YouKuShare.h"

#include "app/export/share/ShareRequests.h"
#include "app/export/share/ShareSettings.h"
#include "platform/foundation/SecretStore.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <algorithm>
#include <cmath>
#include <optional>

const QString YouKuShare::kTokenKey = QStringLiteral("YouKuToken");

namespace {

using platform::net::HttpRequest;
using platform::net::HttpResponse;

// Two addresses are checked with maySendSecrets because both get private values: the OAuth one the
// client secret, the API one the access token.
bool configured()
{
    return share::configured({share::kYoukuClientIDKey, share::kYoukuClientSecretKey, share::kYoukuOAuthURLKey,
                              share::kYoukuAPIURLKey, share::kYoukuVideoPageURLKey}) &&
        share::maySendSecrets(share::setting(share::kYoukuOAuthURLKey).toUtf8()) &&
        share::maySendSecrets(share::setting(share::kYoukuAPIURLKey).toUtf8());
}

HttpRequest formRequest(const QString &url, const QList<QPair<QString, QString>> &fields)
{
    HttpRequest made = share::makeRequest("POST", url.toUtf8());
    share::addHeader(made, "Content-Type", "application/x-www-form-urlencoded");
    made.body = share::formBody(fields);
    return made;
}

// The MD5 of `length` bytes of the file from `offset` (-1: to the end), in
// hex; nothing when it cannot be read.
std::optional<QByteArray> md5Of(const QString &path, qint64 offset, qint64 length, QByteArray *bytes = nullptr)
{
    QFile file(path);
    // A failed seek is treated like a file that cannot be opened, so no hash of the wrong part is
    // returned.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Md5);
    // With `bytes` the hash is taken over the very buffer the caller then sends, so the two cannot
    // differ even if the file changes meanwhile. A short read gives nothing. Without `bytes` the
    // length is not used: the file is hashed in pieces to its end, without loading it whole.
    if (bytes) {
        *bytes = file.read(length);
        if (bytes->size() != length) return std::nullopt;
        hash.addData(*bytes);
    } else if (!hash.addData(&file)) {
        return std::nullopt;
    }
    return hash.result().toHex();
}

} // namespace

// The default clock gives seconds with a fraction. setClock can replace it, and expiry is both
// written and compared through the same m_clock.
YouKuShare::YouKuShare()
    : m_context(std::make_unique<QObject>()),
      m_clock([] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; })
{
}

YouKuShare::~YouKuShare() = default;

void YouKuShare::logout() { platform::SecretStore::shared().remove(kTokenKey); }

void YouKuShare::upload(const QString &path, const QString &title, const QString &description, Progress progress,
                        Finished finished)
{
    // The adaptor must be owned by a shared_ptr. The copy captured in m_finishedBlock keeps it
    // alive through the browser sign-in and the transfers, until finish takes the block out.
    const std::shared_ptr<ShareAdaptor> self = shared_from_this();
    m_path = path;
    m_title = title;
    m_description = description;
    m_progressBlock = std::move(progress);
    m_finishedBlock = [self, finished = std::move(finished)](bool success, const QVariantMap &info) {
        if (finished) finished(success, info);
    };
    QFile file(path);
    const bool readable = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    m_size = readable ? file.size() : 0;
    // A missing, unreadable or empty file ends here with size 0, so later steps can divide by
    // m_size. The answer is queued, so the caller does not get it while still inside upload.
    if (!configured() || m_size <= 0) {
        QMetaObject::invokeMethod(m_context.get(), [this] { finish(false); }, Qt::QueuedConnection);
        return;
    }
    m_sliceSize = share::sizeSetting(share::kYoukuSliceSizeKey, kDefaultSliceSize);
    // Has to come before the read below, which looks in the secret store: a record still in the
    // user defaults would not be found there.
    share::moveRecordOutOfDefaults(kTokenKey);
    share::readRecord(kTokenKey, m_context.get(), [this](const QVariantMap &record) {
        // An expired record goes; a valid one does not spare the sign-in.
        if (!record.isEmpty() && record.value(QStringLiteral("expires_in")).toDouble() < m_clock()) {
            // The removal takes no context object, so its reply could arrive after the adaptor is
            // gone. The QPointer turns null when m_context is destroyed, and `this` is used only
            // after that check.
            QPointer<QObject> guard(m_context.get());
            platform::SecretStore::shared().remove(kTokenKey, [this, guard](const platform::SecretReply &) {
                if (guard) startBrowserSignIn();
            });
            return;
        }
        startBrowserSignIn();
    });
}

void YouKuShare::startBrowserSignIn()
{
    // The listener has to be up before redirectURI is read, since that address goes both into the
    // page and, later, into the exchange. If listening fails, the whole upload finishes with
    // false.
    m_redirect = makeRedirect();
    if (!m_redirect->listen(share::setting(share::kYoukuRedirectURIKey))) {
        QMetaObject::invokeMethod(m_context.get(), [this] { finish(false); }, Qt::QueuedConnection);
        return;
    }
    const QString redirectURI = m_redirect->redirectURI();
    const QByteArray page = share::withQuery(share::setting(share::kYoukuOAuthURLKey) + QStringLiteral("/v2/oauth2/authorize"),
                                             {{QStringLiteral("client_id"), share::setting(share::kYoukuClientIDKey)},
                                              {QStringLiteral("response_type"), QStringLiteral("code")},
                                              {QStringLiteral("redirect_uri"), redirectURI},
                                              {QStringLiteral("state"), m_redirect->state()}});
    m_redirect->open(QUrl::fromEncoded(page),
                     [this, redirectURI](platform::net::LoopbackRedirect::Outcome outcome, const QString &code) {
                         // A refusal, or another outcome without a code, ends the upload, since
                         // there is no stored token to fall back on in this flow.
                         if (outcome != platform::net::LoopbackRedirect::Outcome::Code) return finish(false);
                         exchangeCode(code, redirectURI);
                     });
}

void YouKuShare::exchangeCode(const QString &code, const QString &redirectURI)
{
    const HttpRequest exchange =
        formRequest(share::setting(share::kYoukuOAuthURLKey) + QStringLiteral("/v2/oauth2/token"),
                    {{QStringLiteral("client_id"), share::setting(share::kYoukuClientIDKey)},
                     {QStringLiteral("client_secret"), share::setting(share::kYoukuClientSecretKey)},
                     {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                     {QStringLiteral("code"), code},
                     {QStringLiteral("redirect_uri"), redirectURI}});
    share::send(m_context.get(), exchange, 0, [this](const HttpResponse &response) {
        QVariantMap record = share::jsonWithoutNulls(response.body);
        // The token is kept in a member for the create and commit requests. The stored record is
        // not read again during this upload.
        m_accessToken = record.value(QStringLiteral("access_token")).toString();
        if (!share::succeeded(response) || m_accessToken.isEmpty()) return finish(false);
        // The record keeps the expiry as a moment, not a span.
        record.insert(QStringLiteral("expires_in"), m_clock() + record.value(QStringLiteral("expires_in")).toDouble());
        share::writeRecord(kTokenKey, record);
        createUpload();
    });
}

// Announces the movie and gets back the upload token and the server that takes the slices.
void YouKuShare::createUpload()
{
    const QString url = share::setting(share::kYoukuAPIURLKey) + QStringLiteral("/upload/create.json");
    const QList<QPair<QString, QString>> fields{{QStringLiteral("client_id"), share::setting(share::kYoukuClientIDKey)},
                                                {QStringLiteral("access_token"), m_accessToken},
                                                {QStringLiteral("title"), m_title},
                                                {QStringLiteral("tags"), QStringLiteral("Quiblet video")},
                                                {QStringLiteral("description"), m_description},
                                                {QStringLiteral("file_name"), QFileInfo(m_path).fileName()},
                                                {QStringLiteral("file_size"), QString::number(m_size)}};
    // The builder captures copies of the path and fields, not `this`, so it can hash a long file
    // without touching the adaptor's members.
    const QString path = m_path;
    share::sendBuilt(
        m_context.get(),
        [url, fields, path]() -> std::optional<HttpRequest> {
            const std::optional<QByteArray> md5 = md5Of(path, 0, -1);
            // No request is built when the file can no longer be read; the hash must cover the
            // same file the slices are taken from.
            if (!md5) return std::nullopt;
            QList<QPair<QString, QString>> all = fields;
            all.append({QStringLiteral("file_md5"), QString::fromLatin1(*md5)});
            return formRequest(url, all);
        },
        0, [this](const HttpResponse &response) {
            const QVariantMap reply = share::jsonWithoutNulls(response.body);
            m_uploadToken = reply.value(QStringLiteral("upload_token")).toString();
            const QString server = reply.value(QStringLiteral("upload_server_uri")).toString();
            if (!share::succeeded(response) || m_uploadToken.isEmpty() || server.isEmpty()) return finish(false);
            // A bare host name is reached over https.
            const QString base = server.contains(QStringLiteral("://")) ? server : QStringLiteral("https://") + server;
            if (!share::maySendSecrets(base.toUtf8())) return finish(false);
            m_sliceURL = (base + QStringLiteral("/gupload/upload_slice")).toUtf8();
            sendSlice(0);
        });
}

// Sends one slice and, from its reply, the next. A 5 MiB movie with 2 MiB slices goes from offsets
// 0, 2 and 4 MiB, the last slice being 1 MiB. The slices run strictly in turn, as each offset
// comes from the reply before it.
void YouKuShare::sendSlice(qint64 offset)
{
    const qint64 length = std::min(m_sliceSize, m_size - offset);
    const QString path = m_path;
    const QString url = QString::fromUtf8(m_sliceURL);
    const QString uploadToken = m_uploadToken;
    share::sendBuilt(
        m_context.get(),
        [path, url, uploadToken, offset, length]() -> std::optional<HttpRequest> {
            // Read only when the request is built, so just this slice is held in memory and not
            // the whole movie.
            QByteArray bytes;
            const std::optional<QByteArray> md5 = md5Of(path, offset, length, &bytes);
            if (!md5) return std::nullopt;
            HttpRequest slice = share::makeUploadRequest(
                "POST", share::withQuery(url, {{QStringLiteral("upload_token"), uploadToken},
                                               {QStringLiteral("offset"), QString::number(offset)},
                                               {QStringLiteral("length"), QString::number(length)},
                                               {QStringLiteral("hash"), QString::fromLatin1(*md5)}}));
            share::addHeader(slice, "Content-Type", "application/octet-stream");
            slice.body = bytes;
            return slice;
        },
        1, [this, offset](const HttpResponse &response) {
            bool ok = false;
            const qint64 next = share::jsonWithoutNulls(response.body).value(QStringLiteral("offset")).toLongLong(&ok);
            // The confirmed offset must move forward and stay within the file. This makes the
            // chain end: a server repeating the same offset finishes the upload with false instead
            // of looping.
            if (!share::succeeded(response) || !ok || next <= offset || next > m_size) return finish(false);
            // Rounded down to whole hundredths: 2 of 6 MiB is 33.3 percent and is reported as
            // 0.33. As it rounds down, 1.0 is reported only when the last byte is confirmed.
            if (m_progressBlock) m_progressBlock(float(std::floor(double(next) * 100.0 / double(m_size)) / 100.0));
            if (next < m_size) return sendSlice(next);
            commitUpload();
        });
}

// Closes the upload once the confirmed offset equals the file's size. The video's id is known only
// from this reply, so the page address cannot be given earlier.
void YouKuShare::commitUpload()
{
    const HttpRequest commit =
        formRequest(share::setting(share::kYoukuAPIURLKey) + QStringLiteral("/upload/commit.json"),
                    {{QStringLiteral("client_id"), share::setting(share::kYoukuClientIDKey)},
                     {QStringLiteral("access_token"), m_accessToken},
                     {QStringLiteral("upload_token"), m_uploadToken}});
    share::send(m_context.get(), commit, 0, [this](const HttpResponse &response) {
        const QString id = share::jsonWithoutNulls(response.body).value(QStringLiteral("video_id")).toString();
        if (!share::succeeded(response) || id.isEmpty()) return finish(false);
        finish(true, {{kLinkKey, share::setting(share::kYoukuVideoPageURLKey) + QStringLiteral("/v_show/id_") + id}});
    });
}

// The end of the chain from whichever step. It cancels the redirect too, because a sign-in that
// fails inside an upload also ends here.
void YouKuShare::finish(bool success, const QVariantMap &info)
{
    if (m_redirect) m_redirect->cancel();
    // Taken out and cleared before the call, so the callback runs once and may start another
    // upload without its new callbacks being wiped. The local keeps the adaptor alive until
    // return.
    const Finished finished = std::move(m_finishedBlock);
    m_finishedBlock = nullptr;
    m_progressBlock = nullptr;
    if (finished) finished(success, info);
}
