/*
 * Runs one upload as a chain of HTTP requests, each started from the reply handler of the one
 * before, so they do not overlap: a token request if needed, open, chunks in file order, close,
 * register. Members carry results forward: the token record, then the file id and upload address
 * from the open reply. Replies are judged by `successData`, and the chain ends through `finish`,
 * which reports once. An adaptor serves a single upload, because its done flag is not set back.
 */
#include "app/export/share/IQiYiShare.h"

#include "app/export/share/FileFormBody.h"
#include "app/export/share/ShareRequests.h"
#include "app/export/share/ShareSettings.h"
#include "platform/foundation/SecretStore.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

#include <algorithm>
#include <cmath>
#include <optional>

const QString IQiYiShare::kTokenKey = QStringLiteral("iQiYiAccessToken");
const QString IQiYiShare::kSuccessCode = QStringLiteral("A00000");

namespace {

using platform::net::HttpRequest;
using platform::net::HttpResponse;

HttpRequest request(const QByteArray &method, const QByteArray &url)
{
    return share::makeRequest(method, url);
}

} // namespace

IQiYiShare::IQiYiShare()
    : m_context(std::make_unique<QObject>())
    , m_clock([] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; })
{
}

IQiYiShare::~IQiYiShare() = default;

// A body that is not a JSON object parses to an empty map and so lacks the code. A good code with
// no "data" still succeeds, with an empty map. `whole` is filled even when the code is wrong.
std::optional<QVariantMap> IQiYiShare::successData(const QByteArray &body, QVariantMap *whole)
{
    const QVariantMap reply = QJsonDocument::fromJson(body).object().toVariantMap();
    if (whole) *whole = reply;
    if (reply.value(QStringLiteral("code")).toString() != kSuccessCode) return std::nullopt;
    return reply.value(QStringLiteral("data")).toMap();
}

// The callback owns the adaptor, so the local copy keeps it alive until the return. Clearing the
// progress callback also releases whatever the caller captured in it.
void IQiYiShare::finish(bool success)
{
    if (m_done) return;
    m_done = true;
    const Finished finished = std::move(m_finished);
    m_progress = nullptr;
    if (finished) finished(success, {});
}

void IQiYiShare::upload(const QString &path, const QString &title, const QString &, Progress progress,
                        Finished finished)
{
    // Held by its own work until it has finished.
    const std::shared_ptr<ShareAdaptor> self = shared_from_this();
    m_path = path;
    m_title = title;
    m_progress = std::move(progress);
    m_finished = [self, finished = std::move(finished)](bool success, const QVariantMap &info) {
        if (finished) finished(success, info);
    };
    m_apiHost = share::setting(share::kIQiYiAPIHostKey);
    m_uploadHost = share::setting(share::kIQiYiUploadHostKey);
    const QFileInfo file(path);
    m_size = file.isFile() && file.isReadable() ? file.size() : 0;
    // An unreadable or empty file has size 0 and is refused here, so there is at least one chunk
    // and the progress division has a nonzero divisor.
    const bool ready = share::configured({share::kIQiYiAPIHostKey, share::kIQiYiUploadHostKey,
                                          share::kIQiYiClientIDKey, share::kIQiYiClientSecretKey})
        && share::maySendSecrets(m_apiHost.toUtf8()) && share::maySendSecrets(m_uploadHost.toUtf8()) && m_size > 0;
    if (!ready) {
        QMetaObject::invokeMethod(m_context.get(), [this] { finish(false); }, Qt::QueuedConnection);
        return;
    }
    // A token left in the user defaults by an older version moves to the
    // secret store first.
    share::moveRecordOutOfDefaults(kTokenKey);
    // The store's callback is not bound to `m_context`, so the guard tells whether the adaptor
    // still exists before `this` is used.
    QPointer<QObject> guard(m_context.get());
    platform::SecretStore::shared().read(kTokenKey, [this, guard](const platform::SecretReply &reply) {
        if (guard) useStoredToken(reply.ok() ? reply.data : std::nullopt);
    });
}

void IQiYiShare::useStoredToken(const std::optional<QByteArray> &stored)
{
    const QString clientId = share::setting(share::kIQiYiClientIDKey);
    const QVariantMap record = stored ? QJsonDocument::fromJson(*stored).object().toVariantMap() : QVariantMap();
    if (!record.isEmpty()) {
        // Whole seconds are compared: an expiry of 1007200.5 at 1003600.9 leaves 3600 and the
        // token is used; one second later 3599 is left and it is refreshed. A record without an
        // expiry counts as 0 and is refreshed too.
        const qint64 left = qint64(std::floor(record.value(QStringLiteral("expires_in")).toDouble()))
            - qint64(std::floor(m_clock()));
        if (left >= kTokenMarginSeconds) {
            m_tokenInfo = record;
            openUpload();
            return;
        }
        requestToken(share::withQuery(m_apiHost + QStringLiteral("/api/oauth2/token"),
                                      {{QStringLiteral("client_id"), clientId},
                                       {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                       {QStringLiteral("refresh_token"),
                                        record.value(QStringLiteral("refresh_token")).toString()}}));
        return;
    }
    // Reached with no record, or with one that does not parse to a filled JSON object.
    requestToken(share::withQuery(m_apiHost + QStringLiteral("/api/iqiyi/authorize"),
                                  {{QStringLiteral("client_id"), clientId},
                                   {QStringLiteral("client_secret"), share::setting(share::kIQiYiClientSecretKey)}}));
}

void IQiYiShare::requestToken(const QByteArray &url)
{
    share::send(m_context.get(), request("GET", url), 0, [this](const HttpResponse &response) {
        QVariantMap whole;
        // The span "expires_in" is taken from the top level of the reply and the rest from "data":
        // 7200 at clock 1000000 is stored as 1007200, the form `useStoredToken` compares.
        std::optional<QVariantMap> data = response.error.isNull() ? successData(response.body, &whole) : std::nullopt;
        if (!data) return finish(false);
        // The record keeps the expiry as a moment, not a span.
        data->insert(QStringLiteral("expires_in"), m_clock() + whole.value(QStringLiteral("expires_in")).toDouble());
        m_tokenInfo = *data;
        // The upload goes on without waiting for the store; this run uses the copy in
        // `m_tokenInfo`.
        platform::SecretStore::shared().write(
            kTokenKey, QJsonDocument(QJsonObject::fromVariantMap(*data)).toJson(QJsonDocument::Compact));
        openUpload();
    });
}

void IQiYiShare::openUpload()
{
    HttpRequest open = request("GET", (m_uploadHost + QStringLiteral("/openupload")).toUtf8());
    share::addHeader(open, "filetype", QFileInfo(m_path).suffix().toUtf8());
    share::addHeader(open, "filesize", QByteArray::number(m_size));
    share::addHeader(open, "access_token", m_tokenInfo.value(QStringLiteral("access_token")).toString().toUtf8());
    share::send(m_context.get(), open, 0, [this](const HttpResponse &response) {
        const std::optional<QVariantMap> data = response.error.isNull() ? successData(response.body) : std::nullopt;
        if (!data) return finish(false);
        m_fileId = data->value(QStringLiteral("file_id")).toString();
        m_uploadUrl = data->value(QStringLiteral("upload_url")).toString();
        // The upload address comes from the reply, so it must pass the same check as the
        // configured hosts before the movie is sent to it.
        if (m_fileId.isEmpty() || !share::maySendSecrets(m_uploadUrl.toUtf8())) return finish(false);
        sendChunk(0);
    });
}

// Sends one chunk, and its reply handler sends the next. A movie of 2621440 bytes goes as
// 0-1048576, 1048576-2097152 and 2097152-2621440, the last one 524288 bytes long. The range's
// second number is the offset just after the chunk.
void IQiYiShare::sendChunk(qint64 offset)
{
    const qint64 length = std::min(kChunkBytes, m_size - offset);
    HttpRequest chunk = request("POST", m_uploadUrl.toUtf8());
    share::addHeader(chunk, "file_size", QByteArray::number(m_size));
    share::addHeader(chunk, "range", QByteArray::number(offset) + '-' + QByteArray::number(offset + length));
    share::addHeader(chunk, "file_id", m_fileId.toUtf8());
    // The request names a slice of the file, and the form built below must cover the same offset
    // and length, since its boundary is checked against those bytes only.
    chunk.bodyFile = m_path;
    chunk.bodyFileOffset = offset;
    chunk.bodyFileLength = length;
    const QString name = QFileInfo(m_path).fileName();
    const QString path = m_path;
    share::sendBuilt(
        m_context.get(),
        [chunk, path, name, offset, length]() -> std::optional<HttpRequest> {
            const std::optional<share::FileFormBody> form =
                share::fileFormBody(path, offset, length, "file", name, QStringLiteral("application/octet-stream"), {});
            if (!form) return std::nullopt;
            HttpRequest built = chunk;
            share::addHeader(built, "Content-Type", form->contentType());
            built.bodyFilePrefix = form->prefix;
            built.bodyFileSuffix = form->suffix;
            return built;
        },
        0, [this, offset, length](const HttpResponse &response) {
            const std::optional<QVariantMap> data = response.error.isNull() ? successData(response.body) : std::nullopt;
            if (!data) return finish(false);
            const qint64 position = offset + length;
            // Reported only after the site accepted the chunk: 0.4, 0.8 and 1 for 2621440 bytes.
            // The 1 comes before the close and register steps, which can still fail.
            if (m_progress) m_progress(float(double(position) / double(m_size)));
            if (position < m_size)
                sendChunk(position);
            else
                closeUpload();
        });
}

void IQiYiShare::closeUpload()
{
    HttpRequest close = request("POST", (m_uploadHost + QStringLiteral("/uploadfinish")).toUtf8());
    share::addHeader(close, "range_finished", "true");
    share::addHeader(close, "access_token", m_tokenInfo.value(QStringLiteral("access_token")).toString().toUtf8());
    share::addHeader(close, "file_id", m_fileId.toUtf8());
    share::send(m_context.get(), close, 0, [this](const HttpResponse &response) {
        const std::optional<QVariantMap> data = response.error.isNull() ? successData(response.body) : std::nullopt;
        if (!data) return finish(false);
        registerFile();
    });
}

// Only this reply can end the share with true; an accepted upload whose registration fails is
// reported as false.
void IQiYiShare::registerFile()
{
    const QByteArray url =
        share::withQuery(m_apiHost + QStringLiteral("/api/file/info"),
                         {{QStringLiteral("access_token"), m_tokenInfo.value(QStringLiteral("access_token")).toString()},
                          {QStringLiteral("file_id"), m_fileId},
                          {QStringLiteral("file_name"), m_title},
                          {QStringLiteral("description"), QString()}});
    share::send(m_context.get(), request("GET", url), 0, [this](const HttpResponse &response) {
        finish(response.error.isNull() && successData(response.body).has_value());
    });
}
