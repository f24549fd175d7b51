/*
 * Talks to the community site over REST and turns replies into a value and an error for the
 * caller's completion. A call first checks what it needs, such as a file, token or host, and
 * answers through answerLater when that is missing. Otherwise it builds a request for share::send
 * or share::sendBuilt, and classify sorts the reply. The client is the context of these requests,
 * so destroying it drops their completions. The access token is read when a call is made and must
 * be set before. Overlapping preload calls share one fetch through a waiting list and two flags.
 */
#include "app/export/share/TuveliaClient.h"

#include "app/export/share/FileFormBody.h"
#include "app/export/share/ShareRequests.h"
#include "app/export/share/ShareSettings.h"
#include "platform/net/NetworkSettings.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMimeDatabase>
#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <limits>

namespace {

using platform::net::HttpRequest;
using platform::net::HttpResponse;

// These paths start with "/" because host() comes without a trailing one.
const QString kPreloadPath = QStringLiteral("/api/v1/preload");
const QString kVideoPath = QStringLiteral("/api/v1/video");
const QString kSettingPath = QStringLiteral("/api/v1/member/setting");
const QString kAvatarPath = QStringLiteral("/api/v1/member/avatar");

// The message serves as the error's domain too, as the reply text does in classify, so these
// errors do not carry share::kErrorDomain.
platform::Error codeError(const QString &message, int code)
{
    return platform::Error{message, code, {{QStringLiteral("message"), message}}};
}

// A reply as the client's callers see it.
std::pair<QVariant, platform::Error> classify(const HttpResponse &response)
{
    const QVariantMap parsed = share::jsonWithoutNulls(response.body);
    // Tells an empty object from no object: "{}" gives an empty map, while "[]", plain text or an
    // empty body gives an invalid QVariant.
    const QVariant value = parsed.isEmpty() && response.body.trimmed() != "{}" ? QVariant() : QVariant(parsed);
    // A transport error outranks the status, so a reply with status 200 that ended in one still
    // counts as failed.
    if (!response.error.isNull()) return {value, response.error};
    if (response.statusCode >= 200 && response.statusCode < 300) return {value, {}};
    const QString text = QString::fromUtf8(response.body);
    return {value, platform::Error{text, response.statusCode, {{QStringLiteral("message"), text}}}};
}

// Sets no time-out, unlike share::makeRequest; callers set the stall or total limit they need.
HttpRequest baseRequest(const QByteArray &method, const QByteArray &url)
{
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.caFile = platform::net::NetworkSettings::current().caFile;
    return request;
}

} // namespace

TuveliaClient::TuveliaClient(QObject *parent)
    : QObject(parent)
{
}

// Allocated once and not deleted, so no QObject is destroyed during static teardown.
TuveliaClient &TuveliaClient::sharedClient()
{
    static TuveliaClient *client = new TuveliaClient;
    return *client;
}

QString TuveliaClient::host()
{
    return share::setting(share::kTuveliaHostKey);
}

QString TuveliaClient::contentTypeWithPath(const QString &path)
{
    // Matching by extension leaves the file unread. An unknown extension yields the database's
    // default type, which becomes an empty string here.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QString() : type.name();
}

// Queued on this client, so the completion runs after the calling method has returned, and is
// dropped if the client is destroyed first.
void TuveliaClient::answerLater(Completion completion, const QVariant &response, const platform::Error &error)
{
    QMetaObject::invokeMethod(
        this, [completion = std::move(completion), response, error] { if (completion) completion(response, error); },
        Qt::QueuedConnection);
}

// Fills in the host either way. The completion is copied into the answer, so on true the caller
// can still use its own, and on false it must return without answering again.
bool TuveliaClient::hostTakesToken(const Completion &completion, QString *host)
{
    *host = TuveliaClient::host();
    if (host->isEmpty()) {
        answerLater(completion, {}, share::notConfigured(QStringLiteral("the community site")));
        return false;
    }
    if (!share::maySendSecrets(host->toUtf8())) {
        answerLater(completion, {},
                    platform::Error{share::kErrorDomain, share::kUnsafeAddress,
                                    {{QStringLiteral("message"), QStringLiteral("The community site's address is not secure.")}}});
        return false;
    }
    return true;
}

// A kept document is answered from memory, a running fetch gains one more waiter, and otherwise a
// fetch starts. A failure leaves m_preloadKept false, so a later call tries again. Two overlapping
// calls make one GET and both get its result.
void TuveliaClient::loadTuveliaInfo(Completion completion)
{
    if (m_preloadKept) {
        answerLater(std::move(completion), m_preloadInfo, {});
        return;
    }
    m_preloadWaiting.push_back(std::move(completion));
    if (m_preloadRunning) return;
    const QString site = host();
    if (site.isEmpty()) {
        auto waiting = std::move(m_preloadWaiting);
        m_preloadWaiting.clear();
        for (auto &waiter : waiting) answerLater(std::move(waiter), {}, share::notConfigured(QStringLiteral("the community site")));
        return;
    }
    m_preloadRunning = true;
    share::send(this, baseRequest("GET", (site + kPreloadPath).toUtf8()), kRetriesOnTimeOut,
                [this](const HttpResponse &response) {
                    m_preloadRunning = false;
                    const auto [value, error] = classify(response);
                    if (error.isNull()) {
                        m_preloadInfo = value.toMap();
                        m_preloadKept = true;
                    }
                    // The flags are settled and the list is emptied before the waiters run,
                    // because a waiter may call loadTuveliaInfo again. It then finds the kept
                    // document, or starts a new fetch after a failure, without changing the vector
                    // being walked.
                    auto waiting = std::move(m_preloadWaiting);
                    m_preloadWaiting.clear();
                    for (auto &waiter : waiting)
                        if (waiter) waiter(value, error);
                });
}

// The body is the form's prefix, the file and the form's suffix, sent in a single attempt: a
// time-out is not retried.
void TuveliaClient::uploadVideo(const QString &path, Progress progress, Completion completion)
{
    if (!QFileInfo(path).isFile()) {
        answerLater(std::move(completion), {}, codeError(QStringLiteral("No movie file at %1").arg(path), 0));
        return;
    }
    QString site;
    if (!hostTakesToken(completion, &site)) return;
    // Copied on the main thread, so the worker does not read m_accessToken and a later
    // setAccessToken does not alter this upload.
    const QByteArray token = m_accessToken.toUtf8();
    const QString contentType = contentTypeWithPath(path);
    HttpRequest request = baseRequest("POST", (site + kVideoPath).toUtf8());
    request.bodyFile = path;
    request.stallTimeoutMs = kUploadStallMs;
    // Bounded by the stall limit only: a long movie on a slow line is fine.
    request.timeoutMs = std::numeric_limits<int>::max();
    if (progress) {
        // Reported on the transfer's thread: handed to the main one.
        QPointer<TuveliaClient> self(this);
        request.progress = [self, progress](qint64 done, qint64 total) {
            // Without a positive total there is no fraction, and zero would be divided by; 50 of
            // 200 bytes reports 0.25.
            if (total <= 0) return;
            const float fraction = float(double(done) / double(total));
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, progress, fraction] {
                if (self) progress(fraction);
            });
        };
    }
    // The form's boundary is chosen against the file's bytes, on the worker.
    share::sendBuilt(
        this,
        [request, path, contentType, token]() -> std::optional<HttpRequest> {
            const std::optional<share::FileFormBody> form = share::fileFormBody(
                path, 0, -1, "upload[datafile]", QFileInfo(path).fileName(), contentType, {{"access_token", token}});
            // Makes sendBuilt answer with its file error without contacting the site.
            if (!form) return std::nullopt;
            HttpRequest built = request;
            share::addHeader(built, "Content-Type", form->contentType());
            built.bodyFilePrefix = form->prefix;
            built.bodyFileSuffix = form->suffix;
            return built;
        },
        0, [completion](const HttpResponse &response) {
            const auto [value, error] = classify(response);
            if (completion) completion(value, error);
        });
}

// Sends {"access_token": ..., key: record}, so updateVideoInfo's map travels under "video". The
// token is checked before the host: without one the error has code 1 even when no host is set.
void TuveliaClient::putJson(const QString &path, const QString &key, const QVariantMap &record, Completion completion)
{
    if (m_accessToken.isEmpty()) {
        answerLater(std::move(completion), {}, codeError(QStringLiteral("Access token require"), 1));
        return;
    }
    QString site;
    if (!hostTakesToken(completion, &site)) return;
    QJsonObject object;
    object.insert(QStringLiteral("access_token"), m_accessToken);
    object.insert(key, QJsonObject::fromVariantMap(record));
    HttpRequest request = baseRequest("PUT", (site + path).toUtf8());
    request.body = QJsonDocument(object).toJson(QJsonDocument::Indented);
    share::addHeader(request, "Accept", "application/json");
    share::addHeader(request, "Content-Type", "application/json");
    request.stallTimeoutMs = kCallStallMs;
    share::send(this, request, kRetriesOnTimeOut, [completion](const HttpResponse &response) {
        const auto [value, error] = classify(response);
        if (completion) completion(value, error);
    });
}

void TuveliaClient::updateVideoInfo(const QVariantMap &video, Completion completion)
{
    putJson(kVideoPath, QStringLiteral("video"), video, std::move(completion));
}

void TuveliaClient::updateMeberInfo(const QVariantMap &member, Completion completion)
{
    putJson(kSettingPath, QStringLiteral("member"), member, std::move(completion));
}

void TuveliaClient::loadMySetting(Completion completion)
{
    QString site;
    if (!hostTakesToken(completion, &site)) return;
    // Here the token travels in the query, not in the body; maskedForLog hides it in the request
    // log.
    HttpRequest request =
        baseRequest("GET", share::withQuery(site + kSettingPath, {{QStringLiteral("access_token"), m_accessToken}}));
    request.stallTimeoutMs = kCallStallMs;
    share::send(this, request, kRetriesOnTimeOut, [completion](const HttpResponse &response) {
        const auto [value, error] = classify(response);
        if (completion) completion(value, error);
    });
}

// The picture is encoded to PNG in memory and sent in one attempt. A missing token gives code 0
// here, where putJson gives code 1.
void TuveliaClient::updateMemberAvatar(const QImage &picture, Completion completion)
{
    if (m_accessToken.isEmpty()) {
        answerLater(std::move(completion), {}, codeError(QStringLiteral("Access token require."), 0));
        return;
    }
    QString site;
    if (!hostTakesToken(completion, &site)) return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const share::FileFormBody form = share::dataFormBody(png, "upload[datafile]", QStringLiteral("UserHead.png"),
                                                         QStringLiteral("image/png"),
                                                         {{"access_token", m_accessToken.toUtf8()}});
    HttpRequest request = baseRequest("POST", (site + kAvatarPath).toUtf8());
    share::addHeader(request, "Content-Type", form.contentType());
    // The form was made for these bytes, so png must not change between the two steps.
    request.body = form.prefix + png + form.suffix;
    request.stallTimeoutMs = kUploadStallMs;
    share::send(this, request, 0, [completion](const HttpResponse &response) {
        const auto [value, error] = classify(response);
        if (completion) completion(value, error);
    });
}
