/*
 * Signs a user in to Vimeo and sends a movie there in chunks that can be resumed. Sign-in tries
 * the stored token first and falls back to the browser, where a code is exchanged for a new token.
 * An upload reads that stored token, creates the video, then loops between sending a chunk and
 * checking the offset the site confirms, asking for the offset again after a failure. Replies are
 * tied to m_context, so replacing that object cuts off the steps of an older upload. Both flows
 * keep the adaptor alive through their stored callback until endSignIn, finish or abortUpload
 * takes it out.
 */
#include "app/export/share/VimeoShare.h"

#include "app/export/share/ShareRequests.h"
#include "app/export/share/ShareSettings.h"
#include "platform/foundation/SecretStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>

const QString VimeoShare::kKeychainItemName = QStringLiteral("Quiblet: Vimeo");
const QByteArray VimeoShare::kAccept = QByteArrayLiteral("application/vnd.vimeo.*+json;version=3.4");

namespace {

using platform::net::HttpRequest;
using platform::net::HttpResponse;

// The adaptor whose upload runs now, if any.
std::weak_ptr<ShareAdaptor> &runningUpload()
{
    // A weak pointer, so that this note of the running upload does not itself keep an adaptor
    // alive. It expires by itself if the adaptor goes, and lock() then gives null.
    static std::weak_ptr<ShareAdaptor> running;
    return running;
}

// The API address gets the client secret and the tokens, so it must pass maySendSecrets as well as
// be set. Both signIn and upload ask this before they send anything.
bool configured()
{
    return share::configured({share::kVimeoClientKeyKey, share::kVimeoClientSecretKey, share::kVimeoAPIURLKey,
                              share::kVimeoPageURLKey}) &&
        share::maySendSecrets(share::setting(share::kVimeoAPIURLKey).toUtf8());
}

QString api(const QString &path) { return share::setting(share::kVimeoAPIURLKey) + path; }

// An empty token leaves the Authorization header out. exchangeCode relies on that, because it adds
// its own "basic" header to the same request.
HttpRequest apiRequest(const QByteArray &method, const QString &path, const QString &token)
{
    HttpRequest made = share::makeRequest(method, api(path).toUtf8());
    if (!token.isEmpty()) share::addHeader(made, "Authorization", "bearer " + token.toUtf8());
    share::addHeader(made, "Accept", VimeoShare::kAccept);
    return made;
}

} // namespace

VimeoShare::VimeoShare() : m_context(std::make_unique<QObject>()) {}

VimeoShare::~VimeoShare() = default;

void VimeoShare::logout()
{
    m_isSignin = false;
    platform::SecretStore::shared().remove(kKeychainItemName);
}

void VimeoShare::signIn(SignedIn done)
{
    // The adaptor must already be owned by a shared_ptr here, or shared_from_this fails. The block
    // keeps a copy of that pointer, so the adaptor lives until endSignIn takes the block out, even
    // if the caller drops its own pointer.
    const std::shared_ptr<ShareAdaptor> self = shared_from_this();
    m_signinBlock = [self, done = std::move(done)](bool signedIn) {
        if (done) done(signedIn);
    };
    if (!configured()) {
        // Queued rather than called directly, so the caller does not hear the answer while it is
        // still inside signIn.
        QMetaObject::invokeMethod(m_context.get(), [this] { endSignIn(false); }, Qt::QueuedConnection);
        return;
    }
    share::readRecord(kKeychainItemName, m_context.get(), [this](const QVariantMap &record) {
        const QString token = record.value(QStringLiteral("access_token")).toString();
        if (token.isEmpty()) return startBrowserSignIn();
        // The stored token is tried on "/me" before it is relied on. Status 200 ends the sign-in;
        // an error or another status leads to the browser instead of a failure.
        share::send(m_context.get(), apiRequest("GET", QStringLiteral("/me"), token), 0,
                    [this](const HttpResponse &response) {
                        if (response.error.isNull() && response.statusCode == 200) return endSignIn(true);
                        startBrowserSignIn();
                    });
    });
}

void VimeoShare::startBrowserSignIn()
{
    m_redirect = makeRedirect();
    // Listening comes before the page address is built, as the redirect address is read from the
    // listener afterwards. If it cannot listen, the sign-in ends with false and no page is opened.
    if (!m_redirect->listen(share::setting(share::kVimeoRedirectURIKey))) {
        QMetaObject::invokeMethod(m_context.get(), [this] { endSignIn(false); }, Qt::QueuedConnection);
        return;
    }
    const QString redirectURI = m_redirect->redirectURI();
    const QByteArray page = share::withQuery(api(QStringLiteral("/oauth/authorize")),
                                             {{QStringLiteral("response_type"), QStringLiteral("code")},
                                              {QStringLiteral("client_id"), share::setting(share::kVimeoClientKeyKey)},
                                              {QStringLiteral("redirect_uri"), redirectURI},
                                              {QStringLiteral("state"), m_redirect->state()},
                                              {QStringLiteral("scope"), QStringLiteral("public private upload")}});
    // redirectURI is captured because the token exchange must repeat the very address the page was
    // opened with; OAuth servers compare the two.
    m_redirect->open(QUrl::fromEncoded(page),
                     [this, redirectURI](platform::net::LoopbackRedirect::Outcome outcome, const QString &code) {
                         if (outcome != platform::net::LoopbackRedirect::Outcome::Code) return endSignIn(false);
                         exchangeCode(code, redirectURI);
                     });
}

void VimeoShare::exchangeCode(const QString &code, const QString &redirectURI)
{
    HttpRequest exchange = apiRequest("POST", QStringLiteral("/oauth/access_token"), QString());
    // HTTP basic credentials: key, colon and secret joined, then base64. For example "ab" and "cd"
    // give the text "ab:cd", which is encoded as "YWI6Y2Q=".
    const QByteArray credentials =
        (share::setting(share::kVimeoClientKeyKey) + QLatin1Char(':') + share::setting(share::kVimeoClientSecretKey))
            .toUtf8()
            .toBase64();
    share::addHeader(exchange, "Authorization", "basic " + credentials);
    share::addHeader(exchange, "Content-Type", "application/json");
    exchange.body = QJsonDocument(QJsonObject{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                              {QStringLiteral("code"), code},
                                              {QStringLiteral("redirect_uri"), redirectURI}})
                        .toJson(QJsonDocument::Compact);
    share::send(m_context.get(), exchange, 0, [this](const HttpResponse &response) {
        const QString token = share::jsonWithoutNulls(response.body).value(QStringLiteral("access_token")).toString();
        // A reply that succeeds but has no access_token also counts as a failure, so an empty
        // token never replaces the stored one.
        if (!share::succeeded(response) || token.isEmpty()) return endSignIn(false);
        share::writeRecord(kKeychainItemName, {{QStringLiteral("access_token"), token}});
        endSignIn(true);
    });
}

// The way out of the sign-in for success and failure alike. A failure leaves m_isSignin as it was;
// only logout clears it.
void VimeoShare::endSignIn(bool signedIn)
{
    if (m_redirect) m_redirect->cancel();
    if (signedIn) m_isSignin = true;
    // The callback is moved to a local and the member cleared before the call, so the callback can
    // start another sign-in without its new block being wiped. The local also holds the adaptor
    // alive until this method returns.
    const SignedIn done = std::move(m_signinBlock);
    m_signinBlock = nullptr;
    if (done) done(signedIn);
}

void VimeoShare::upload(const QString &path, const QString &title, const QString &description, Progress progress,
                        Finished finished)
{
    // Only VimeoShare::upload fills runningUpload, which is what makes the static_cast below
    // valid. If this same adaptor is the running one, the abortUpload call after it ends the older
    // upload.
    const std::shared_ptr<ShareAdaptor> self = shared_from_this();
    // One upload at a time: a running one ends here.
    if (const std::shared_ptr<ShareAdaptor> running = runningUpload().lock(); running && running != self)
        static_cast<VimeoShare *>(running.get())->abortUpload();
    // Must come before the new callbacks are stored: it clears the old ones and makes the fresh
    // abort flag and context that the requests below use.
    abortUpload();
    runningUpload() = self;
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
    // A missing, unreadable or empty file has size 0 here and is refused. This also keeps m_size
    // above zero for the division in afterOffset.
    if (!configured() || m_size <= 0) {
        QMetaObject::invokeMethod(m_context.get(), [this] { finish(false); }, Qt::QueuedConnection);
        return;
    }
    m_chunkSize = share::sizeSetting(share::kVimeoChunkSizeKey, kDefaultChunkSize);
    m_failures = 0;
    // An upload does not sign in by itself: without a stored token it finishes with false.
    share::readRecord(kKeychainItemName, m_context.get(), [this](const QVariantMap &record) {
        const QString token = record.value(QStringLiteral("access_token")).toString();
        if (token.isEmpty()) return finish(false);
        createVideo(token);
    });
}

// Creates the video entry and announces the file's size before a byte of the movie is sent. The
// reply must hold both the video's uri, kept for the final link, and an http or https upload link,
// to which the chunks go.
void VimeoShare::createVideo(const QString &token)
{
    HttpRequest create = apiRequest("POST", QStringLiteral("/me/videos"), token);
    share::addHeader(create, "Content-Type", "application/json");
    create.abortFlag = m_abort;
    create.body =
        QJsonDocument(QJsonObject{{QStringLiteral("upload"), QJsonObject{{QStringLiteral("approach"), QStringLiteral("tus")},
                                                                         {QStringLiteral("size"), QString::number(m_size)}}},
                                  {QStringLiteral("name"), m_title},
                                  {QStringLiteral("description"), m_description},
                                  {QStringLiteral("privacy"), QJsonObject{{QStringLiteral("view"), QStringLiteral("anybody")}}}})
            .toJson(QJsonDocument::Compact);
    share::send(m_context.get(), create, 0, [this](const HttpResponse &response) {
        const QVariantMap reply = share::jsonWithoutNulls(response.body);
        m_uri = reply.value(QStringLiteral("uri")).toString();
        m_uploadLink = reply.value(QStringLiteral("upload")).toMap().value(QStringLiteral("upload_link")).toString().toUtf8();
        const QString scheme = QUrl(QString::fromUtf8(m_uploadLink)).scheme();
        if (!share::succeeded(response) || m_uri.isEmpty() ||
            (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            return finish(false);
        sendChunk(0);
    });
}

// Sends one chunk from the given offset, straight from the file on disk. A 20 MiB movie with 8 MiB
// chunks goes as 8, 8 and 4 MiB, the last one cut by the min. The offset must be below m_size,
// which afterOffset ensures.
void VimeoShare::sendChunk(qint64 offset)
{
    HttpRequest chunk = share::makeUploadRequest("PATCH", m_uploadLink);
    share::addHeader(chunk, "Tus-Resumable", "1.0.0");
    share::addHeader(chunk, "Upload-Offset", QByteArray::number(offset));
    share::addHeader(chunk, "Content-Type", "application/offset+octet-stream");
    chunk.bodyFile = m_path;
    chunk.bodyFileOffset = offset;
    chunk.bodyFileLength = std::min(m_chunkSize, m_size - offset);
    chunk.abortFlag = m_abort;
    share::send(m_context.get(), chunk, 0, [this, offset](const HttpResponse &response) {
        // Only 204 is taken as a stored chunk, as tus defines it for PATCH. Other answers go to
        // the resume path, not straight to failure.
        if (!(response.error.isNull() && response.statusCode == 204)) return chunkFailed();
        afterOffset(response, offset);
    });
}

void VimeoShare::askOffset()
{
    HttpRequest head = share::makeRequest("HEAD", m_uploadLink);
    share::addHeader(head, "Tus-Resumable", "1.0.0");
    head.abortFlag = m_abort;
    share::send(m_context.get(), head, 0, [this](const HttpResponse &response) {
        if (!share::succeeded(response)) return chunkFailed();
        // With -1 for sentFrom, afterOffset takes the confirmed offset as it stands, even if it is
        // 0 or the same as before the failure.
        afterOffset(response, -1);
    });
}

// Decides the next step from the site's Upload-Offset, which counts the bytes it holds, not from
// what was sent. sentFrom is the offset of the chunk just sent, or -1 after a HEAD. A missing or
// non-numeric header, or an offset past the file's end, counts as a failure.
void VimeoShare::afterOffset(const HttpResponse &response, qint64 sentFrom)
{
    bool ok = false;
    const qint64 offset =
        platform::net::headerValue(response.headers, "Upload-Offset").value_or(QByteArray()).trimmed().toLongLong(&ok);
    // A chunk that moved nothing forward counts as failed.
    if (!ok || offset < 0 || offset > m_size || (sentFrom >= 0 && offset <= sentFrom)) return chunkFailed();
    // Only a chunk that moved forward resets the count. If the HEAD reply did so too, a chunk that
    // kept failing would be retried without end.
    if (sentFrom >= 0) m_failures = 0;
    if (m_progressBlock) m_progressBlock(float(double(offset) / double(m_size)));
    if (offset < m_size) return sendChunk(offset);
    // The last part of the uri is the video's id: "/videos/123" gives "123", which is appended to
    // the page address after a slash.
    const QString id = m_uri.section(QLatin1Char('/'), -1);
    finish(true, {{kLinkKey, share::setting(share::kVimeoPageURLKey) + QLatin1Char('/') + id}});
}

// Failures in a row are counted here, for chunks and HEAD requests together. The first three each
// lead to a HEAD, and the fourth finishes the upload with false.
void VimeoShare::chunkFailed()
{
    if (++m_failures > kResumeTries) return finish(false);
    askOffset();
}

void VimeoShare::abortUpload()
{
    // Transfers under way stop; replies still on their way are dropped with
    // the old context; the running upload hears false once, later.
    if (m_abort) m_abort->store(true);
    // A new flag is made instead of resetting the old one: requests already sent share the old
    // flag and must go on seeing true.
    m_abort = std::make_shared<std::atomic<bool>>(false);
    m_context = std::make_unique<QObject>();
    const Finished finished = std::move(m_finishedBlock);
    m_finishedBlock = nullptr;
    m_progressBlock = nullptr;
    if (runningUpload().lock().get() == this) runningUpload().reset();
    // Posted to qApp because m_context may be replaced again before the call runs, which would
    // drop it. The copied callback also keeps the adaptor alive until then.
    if (finished) QMetaObject::invokeMethod(qApp, [finished] { finished(false, {}); }, Qt::QueuedConnection);
}

void VimeoShare::finish(bool success, const QVariantMap &info)
{
    // Members are cleared before the callback runs, so it may start the next upload at once. The
    // local copy keeps the adaptor alive until the end of this method.
    const Finished finished = std::move(m_finishedBlock);
    m_finishedBlock = nullptr;
    m_progressBlock = nullptr;
    if (runningUpload().lock().get() == this) runningUpload().reset();
    if (finished) finished(success, info);
}
