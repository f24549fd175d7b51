/*
 * Signs a user in to a Google account and uploads a movie to YouTube through a resumable session.
 * Sign-in offers the stored account or opens the browser, then stores one record with the tokens,
 * their expiry and the account's email. An upload needs that record: it uses the access token or
 * refreshes it, opens a session, then sends chunks at the offsets the site confirms. A chunk that
 * fails leads to a status request, and both replies are judged in the same place. Callbacks hold
 * the adaptor alive until endSignIn or finish takes them out, and replies are tied to m_context.
 */
#include "app/export/share/YouTubeShare.h"

#include "app/export/share/ShareRequests.h"
#include "app/export/share/ShareSettings.h"
#include "app/shell/widgets/WarnAlert.h"
#include "platform/foundation/SecretStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>

#include <algorithm>

const QString YouTubeShare::kKeychainItemName = QStringLiteral("Quiblet: YouTube");

namespace {

using platform::net::HttpRequest;
using platform::net::HttpResponse;

// The list is built on first use and not at program start, so it does not depend on the order in
// which the settings' own static strings are made.
const QStringList &requiredSettings()
{
    static const QStringList keys{share::kYouTubeClientIDKey,     share::kYouTubeClientSecretKey,
                                  share::kYouTubeAuthorizeURLKey, share::kYouTubeTokenURLKey,
                                  share::kYouTubeUserInfoURLKey,  share::kYouTubeUploadURLKey,
                                  share::kYouTubeScopeKey,        share::kYouTubeWatchURLKey};
    return keys;
}

bool configured()
{
    if (!share::configured(requiredSettings())) return false;
    // These three get the client secret or a token. The authorize address is not among them, as it
    // is opened in the browser with only the client id, state and code challenge.
    for (const QString &key : {share::kYouTubeTokenURLKey, share::kYouTubeUserInfoURLKey, share::kYouTubeUploadURLKey})
        if (!share::maySendSecrets(share::setting(key).toUtf8())) return false;
    return true;
}

QByteArray bearer(const QString &token) { return "Bearer " + token.toUtf8(); }

// The end of "bytes=0-b" plus one: where the next byte goes; 0 without one.
qint64 nextOffset(const HttpResponse &response)
{
    // The anchors and the fixed 0 accept only one range that starts at the first byte. Another
    // form counts as no range, so sending goes back to the start rather than leaving a gap.
    static const QRegularExpression range(QStringLiteral("^bytes=0-(\\d+)$"));
    const QRegularExpressionMatch match =
        range.match(QString::fromLatin1(platform::net::headerValue(response.headers, "Range").value_or("")).trimmed());
    // The header names the last byte held, so the next one is one further: "bytes=0-524287" gives
    // 524288. Without the header the site holds nothing yet and the answer is 0.
    return match.hasMatch() ? match.captured(1).toLongLong() + 1 : 0;
}

void defaultAsk(const QString &message, const QString &yes, const QString &other, std::function<void(int)> answer)
{
    WarnAlert::alertWithMessageText(message, yes, other, QString(), QString(), nullptr, std::move(answer));
}

} // namespace

// The question to the user and the clock are held as function members, with the alert and the
// system time as defaults. Expiry is written and compared with this one clock, in seconds since
// 1970.
YouTubeShare::YouTubeShare()
    : m_context(std::make_unique<QObject>()), m_ask(defaultAsk),
      m_clock([] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; })
{
}

YouTubeShare::~YouTubeShare() = default;

QString YouTubeShare::MIMETypeForFilename(const QString &fileName, const QString &defaultMIMEType)
{
    return share::mimeTypeForFileName(fileName, defaultMIMEType);
}

void YouTubeShare::signIn(SignedIn done)
{
    // The adaptor must be owned by a shared_ptr. The block keeps a copy, so the adaptor stays
    // alive while the question or the browser page is open, and endSignIn releases it.
    const std::shared_ptr<ShareAdaptor> self = shared_from_this();
    m_signedIn = [self, done = std::move(done)](bool signedIn) {
        if (done) done(signedIn);
    };
    if (!configured()) {
        // Queued, so that the caller does not get the answer while still inside signIn.
        QMetaObject::invokeMethod(m_context.get(), [this] { endSignIn(false); }, Qt::QueuedConnection);
        return;
    }
    share::readRecord(kKeychainItemName, m_context.get(), [this](const QVariantMap &record) {
        const QString email = record.value(QStringLiteral("email")).toString();
        // The stored account is worth offering if it has a refresh token, or else an access token
        // that has not expired yet. With a clock of 1000, a record with expires_at 900 and no
        // refresh token goes straight to the browser. The email is needed as well, since the
        // question names the account.
        const bool canAuthorise = !record.value(QStringLiteral("refresh_token")).toString().isEmpty() ||
            (!record.value(QStringLiteral("access_token")).toString().isEmpty() &&
             record.value(QStringLiteral("expires_at")).toDouble() > m_clock());
        if (email.isEmpty() || !canAuthorise) return startBrowserSignIn();
        const QString message = QCoreApplication::translate("YouTubeShare", "Continue as %1").arg(email);
        // The answer may come long after the question and is not tied to m_context. The QPointer
        // shows whether the context, and with it the adaptor, still exists before `this` is used.
        QPointer<QObject> guard(m_context.get());
        m_ask(message, QCoreApplication::translate("YouTubeShare", "Yes"),
              QCoreApplication::translate("YouTubeShare", "Sign in with Another Account"), [this, guard](int response) {
                  if (!guard) return;
                  // Continuing sends no request: the token is first used, and refreshed if needed,
                  // by the upload. A response other than the first button counts as choosing
                  // another account.
                  if (response == WarnAlert::kFirstButtonReturn) return endSignIn(true);
                  // The stored account goes before the browser opens.
                  platform::SecretStore::shared().remove(kKeychainItemName, [this, guard](const platform::SecretReply &) {
                      if (guard) startBrowserSignIn();
                  });
              });
    });
}

// Goes to the browser without looking at the stored record or asking. The stored record is left
// alone until a new sign-in succeeds and replaces it.
void YouTubeShare::runSigninThenHandler(SignedIn done)
{
    const std::shared_ptr<ShareAdaptor> self = shared_from_this();
    m_signedIn = [self, done = std::move(done)](bool signedIn) {
        if (done) done(signedIn);
    };
    if (!configured()) {
        QMetaObject::invokeMethod(m_context.get(), [this] { endSignIn(false); }, Qt::QueuedConnection);
        return;
    }
    startBrowserSignIn();
}

void YouTubeShare::startBrowserSignIn()
{
    // A new redirect is made for each sign-in. It must listen before its address is read, and it
    // also supplies the state, verifier and challenge that belong to this one attempt.
    m_redirect = makeRedirect();
    if (!m_redirect->listen(share::setting(share::kYouTubeRedirectURIKey))) {
        QMetaObject::invokeMethod(m_context.get(), [this] { endSignIn(false); }, Qt::QueuedConnection);
        return;
    }
    const QString redirectURI = m_redirect->redirectURI();
    // Only the challenge goes into the page; the verifier is held back for the token request. With
    // this pair (PKCE, method S256) the code alone is not enough to get a token.
    const QString verifier = m_redirect->verifier();
    // " email" is added to the configured scope because readEmail needs it. "access_type=offline"
    // asks for a refresh token, without which useRecord could not renew an expired access token.
    const QByteArray page = share::withQuery(
        share::setting(share::kYouTubeAuthorizeURLKey),
        {{QStringLiteral("response_type"), QStringLiteral("code")},
         {QStringLiteral("client_id"), share::setting(share::kYouTubeClientIDKey)},
         {QStringLiteral("redirect_uri"), redirectURI},
         {QStringLiteral("scope"), share::setting(share::kYouTubeScopeKey) + QStringLiteral(" email")},
         {QStringLiteral("state"), m_redirect->state()},
         {QStringLiteral("code_challenge"), m_redirect->challenge()},
         {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
         {QStringLiteral("access_type"), QStringLiteral("offline")}});
    // The address and verifier are captured by value, so the exchange uses those of this page and
    // repeats the redirect address exactly, as the token server expects.
    m_redirect->open(QUrl::fromEncoded(page), [this, redirectURI, verifier](platform::net::LoopbackRedirect::Outcome outcome,
                                                                          const QString &code) {
        if (outcome != platform::net::LoopbackRedirect::Outcome::Code) return endSignIn(false);
        exchangeCode(code, redirectURI, verifier);
    });
}

// Trades the code for tokens. Nothing is stored yet: the record is passed on to readEmail and
// written only when it is complete.
void YouTubeShare::exchangeCode(const QString &code, const QString &redirectURI, const QString &verifier)
{
    HttpRequest exchange = share::makeRequest("POST", share::setting(share::kYouTubeTokenURLKey).toUtf8());
    share::addHeader(exchange, "Content-Type", "application/x-www-form-urlencoded");
    exchange.body = share::formBody({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                     {QStringLiteral("code"), code},
                                     {QStringLiteral("redirect_uri"), redirectURI},
                                     {QStringLiteral("client_id"), share::setting(share::kYouTubeClientIDKey)},
                                     {QStringLiteral("client_secret"), share::setting(share::kYouTubeClientSecretKey)},
                                     {QStringLiteral("code_verifier"), verifier}});
    share::send(m_context.get(), exchange, 0, [this](const HttpResponse &response) {
        const QVariantMap reply = share::jsonWithoutNulls(response.body);
        const QString token = reply.value(QStringLiteral("access_token")).toString();
        if (!share::succeeded(response) || token.isEmpty()) return endSignIn(false);
        // The lifetime in the reply is turned into a moment: 3600 received at clock 1000 is kept
        // as 4600. A missing refresh_token is kept as an empty string, which later checks treat as
        // absent.
        readEmail({{QStringLiteral("access_token"), token},
                   {QStringLiteral("refresh_token"), reply.value(QStringLiteral("refresh_token")).toString()},
                   {QStringLiteral("expires_at"), m_clock() + reply.value(QStringLiteral("expires_in")).toDouble()}});
    });
}

// Completes the record with the account's email and stores it. Without an email the sign-in fails
// and the new tokens are dropped, because signIn could not offer such a record later.
void YouTubeShare::readEmail(QVariantMap record)
{
    HttpRequest info = share::makeRequest("GET", share::setting(share::kYouTubeUserInfoURLKey).toUtf8());
    share::addHeader(info, "Authorization", bearer(record.value(QStringLiteral("access_token")).toString()));
    // The record is copied into the lambda, which is mutable so that the email can be added to
    // that copy when the reply arrives.
    share::send(m_context.get(), info, 0, [this, record](const HttpResponse &response) mutable {
        const QString email = share::jsonWithoutNulls(response.body).value(QStringLiteral("email")).toString();
        if (!share::succeeded(response) || email.isEmpty()) return endSignIn(false);
        record.insert(QStringLiteral("email"), email);
        share::writeRecord(kKeychainItemName, record);
        endSignIn(true);
    });
}

// Ends the sign-in for success and failure alike. The callback is moved out and cleared before it
// is called, so it runs once and may start a new sign-in; the local keeps the adaptor alive until
// return.
void YouTubeShare::endSignIn(bool signedIn)
{
    if (m_redirect) m_redirect->cancel();
    const SignedIn done = std::move(m_signedIn);
    m_signedIn = nullptr;
    if (done) done(signedIn);
}

void YouTubeShare::upload(const QString &path, const QString &title, const QString &description, Progress progress,
                          Finished finished)
{
    // As in signIn, the stored block keeps the adaptor alive, here until finish takes it out.
    const std::shared_ptr<ShareAdaptor> self = shared_from_this();
    m_path = path;
    m_title = title;
    m_description = description;
    m_progress = std::move(progress);
    m_finished = [self, finished = std::move(finished)](bool success, const QVariantMap &info) {
        if (finished) finished(success, info);
    };
    QFile file(path);
    const bool readable = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    m_size = readable ? file.size() : 0;
    // A missing, unreadable or empty file has size 0 and is refused. Later steps rely on m_size
    // being above zero, for the division in the progress and for the last byte's number in
    // sendChunk.
    if (!configured() || m_size <= 0) {
        QMetaObject::invokeMethod(m_context.get(), [this] { finish(false); }, Qt::QueuedConnection);
        return;
    }
    m_mimeType = MIMETypeForFilename(path, QStringLiteral("video/mp4"));
    // Division and multiplication run from left to right on whole numbers, which rounds the
    // setting down to a multiple of kChunkUnit. With a unit of 100, 250 becomes 200, while 50
    // becomes 0 and is lifted to 100 by the max. The site takes chunks other than the last only in
    // multiples of its unit.
    m_chunkSize = std::max(kChunkUnit, share::sizeSetting(share::kYouTubeChunkSizeKey, kDefaultChunkSize) / kChunkUnit *
                                           kChunkUnit);
    m_failures = 0;
    share::readRecord(kKeychainItemName, m_context.get(), [this](const QVariantMap &record) { useRecord(record); });
}

// Finds an access token for this upload and then opens the session. The stored one is used if it
// has at least kRefreshMarginSeconds left; otherwise the refresh token buys a new one. With
// neither, the upload finishes with false and no browser is opened.
void YouTubeShare::useRecord(QVariantMap record)
{
    const QString token = record.value(QStringLiteral("access_token")).toString();
    // The margin keeps a token from expiring just as the session is opened. If the margin were 60,
    // a token with 59 seconds left would be refreshed and one with 60 used as it is.
    if (!token.isEmpty() && record.value(QStringLiteral("expires_at")).toDouble() - m_clock() >= kRefreshMarginSeconds) {
        m_accessToken = token;
        return startSession();
    }
    const QString refreshToken = record.value(QStringLiteral("refresh_token")).toString();
    if (refreshToken.isEmpty()) return finish(false);
    HttpRequest refresh = share::makeRequest("POST", share::setting(share::kYouTubeTokenURLKey).toUtf8());
    share::addHeader(refresh, "Content-Type", "application/x-www-form-urlencoded");
    refresh.body = share::formBody({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                    {QStringLiteral("refresh_token"), refreshToken},
                                    {QStringLiteral("client_id"), share::setting(share::kYouTubeClientIDKey)},
                                    {QStringLiteral("client_secret"), share::setting(share::kYouTubeClientSecretKey)}});
    share::send(m_context.get(), refresh, 1, [this, record](const HttpResponse &response) mutable {
        const QVariantMap reply = share::jsonWithoutNulls(response.body);
        const QString fresh = reply.value(QStringLiteral("access_token")).toString();
        if (!share::succeeded(response) || fresh.isEmpty()) return finish(false);
        // The lambda changes its own copy of the record, so the email and other fields are carried
        // over when it is written back.
        record.insert(QStringLiteral("access_token"), fresh);
        record.insert(QStringLiteral("expires_at"), m_clock() + reply.value(QStringLiteral("expires_in")).toDouble());
        // A refresh reply often has no new refresh token. The old one then stays in the record;
        // overwriting it with an empty value would force a browser sign-in after the next expiry.
        if (reply.contains(QStringLiteral("refresh_token")))
            record.insert(QStringLiteral("refresh_token"), reply.value(QStringLiteral("refresh_token")));
        share::writeRecord(kKeychainItemName, record);
        m_accessToken = fresh;
        startSession();
    });
}

// Opens the resumable session: the video's details go as JSON, and the movie's type and size are
// announced in the X-Upload headers. No movie bytes are sent yet.
void YouTubeShare::startSession()
{
    QJsonObject snippet{{QStringLiteral("title"), m_title}};
    // An empty description or tag list is left out of the JSON instead of being sent as an empty
    // value.
    if (!m_description.isEmpty()) snippet.insert(QStringLiteral("description"), m_description);
    if (!m_tags.isEmpty()) snippet.insert(QStringLiteral("tags"), QJsonArray::fromStringList(m_tags));
    const QJsonObject resource{{QStringLiteral("snippet"), snippet},
                               {QStringLiteral("status"), QJsonObject{{QStringLiteral("privacyStatus"), QStringLiteral("public")}}}};
    HttpRequest open = share::makeRequest(
        "POST", share::withQuery(share::setting(share::kYouTubeUploadURLKey),
                                 {{QStringLiteral("uploadType"), QStringLiteral("resumable")},
                                  {QStringLiteral("part"), QStringLiteral("snippet,status")}}));
    share::addHeader(open, "Authorization", bearer(m_accessToken));
    share::addHeader(open, "Content-Type", "application/json; charset=UTF-8");
    share::addHeader(open, "X-Upload-Content-Type", m_mimeType.toUtf8());
    share::addHeader(open, "X-Upload-Content-Length", QByteArray::number(m_size));
    open.body = QJsonDocument(resource).toJson(QJsonDocument::Compact);
    share::send(m_context.get(), open, 1, [this](const HttpResponse &response) {
        // The Location header gives the session's own address. The chunks and status requests go
        // there, and the code adds no bearer token to them, so the address itself must be kept
        // private.
        m_session = platform::net::headerValue(response.headers, "Location").value_or(QByteArray());
        const QString scheme = QUrl(QString::fromUtf8(m_session)).scheme();
        // A missing header gives an empty address and thus no scheme, so it fails here together
        // with relative addresses and other schemes.
        if (!share::succeeded(response) || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            return finish(false);
        sendChunk(0);
    });
}

// Sends one chunk straight from the file. The offset must be below m_size, or the length would be
// zero and the range invalid; afterChunkReply ensures this.
void YouTubeShare::sendChunk(qint64 offset)
{
    const qint64 length = std::min(m_chunkSize, m_size - offset);
    HttpRequest chunk = share::makeUploadRequest("PUT", m_session);
    // The range names its last byte, not the one after it, hence the minus one. For a file of
    // 2621440 bytes and 1 MiB chunks, the third chunk starts at 2097152, is 524288 long and reads
    // "bytes 2097152-2621439/2621440".
    share::addHeader(chunk, "Content-Range",
                     "bytes " + QByteArray::number(offset) + '-' + QByteArray::number(offset + length - 1) + '/' +
                         QByteArray::number(m_size));
    chunk.bodyFile = m_path;
    chunk.bodyFileOffset = offset;
    chunk.bodyFileLength = length;
    share::send(m_context.get(), chunk, 0, [this, offset](const HttpResponse &response) {
        afterChunkReply(response, offset);
    });
}

// Asks how much of the movie the session holds: an empty PUT with "*" in place of a range. The
// reply has the same forms as one to a chunk, so it goes to the same method, with -1 to say that
// nothing was sent.
void YouTubeShare::askWhereToResume()
{
    HttpRequest status = share::makeRequest("PUT", m_session);
    share::addHeader(status, "Content-Range", "bytes */" + QByteArray::number(m_size));
    share::addHeader(status, "Content-Length", "0");
    share::send(m_context.get(), status, 0, [this](const HttpResponse &response) { afterChunkReply(response, -1); });
}

// Judges replies to chunks and to status requests. 200 or 201 means the video is complete, 308
// that more bytes are wanted, and other 4xx answers end the upload. Transport errors and remaining
// statuses go to the resume path.
void YouTubeShare::afterChunkReply(const HttpResponse &response, qint64 offset)
{
    // This can also be the answer to a status request, when the last chunk had arrived but its
    // reply was lost. The upload then ends well without sending that chunk again.
    if (response.error.isNull() && (response.statusCode == 200 || response.statusCode == 201)) {
        const QString id = share::jsonWithoutNulls(response.body).value(QStringLiteral("id")).toString();
        // Without an id there is no page to link to, so even a completed upload is reported as
        // failed.
        if (id.isEmpty()) return finish(false);
        if (m_progress) m_progress(1.0f);
        return finish(true, {{kLinkKey, share::setting(share::kYouTubeWatchURLKey) + QStringLiteral("/watch?v=") +
                                             QString::fromUtf8(QUrl::toPercentEncoding(id))}});
    }
    if (response.error.isNull() && response.statusCode == 308) {
        const qint64 next = nextOffset(response);
        // A chunk that moved nothing forward counts as failed.
        if (next > m_size || (offset >= 0 && next <= offset)) return chunkFailed();
        // Only progress made by a chunk resets the count. A status reply merely tells where things
        // stand, and resetting there would let one bad chunk be retried for ever.
        if (offset >= 0) m_failures = 0;
        if (m_progress) m_progress(float(double(next) / double(m_size)));
        // The site holds all bytes but has not yet answered with the video. There is nothing left
        // to send, so the status is asked again, and counting it as a failure keeps that from
        // going on without end.
        if (next == m_size) return chunkFailed();
        return sendChunk(next);
    }
    // The site has refused the request, so sending it again would not help. 308 is handled above
    // and does not reach this line.
    if (response.error.isNull() && response.statusCode >= 400 && response.statusCode < 500) return finish(false);
    chunkFailed();
}

// Counts failures in a row. The upload gives up when the count passes kResumeTries; until then it
// asks for the site's offset instead of guessing which bytes arrived.
void YouTubeShare::chunkFailed()
{
    if (++m_failures > kResumeTries) return finish(false);
    askWhereToResume();
}

void YouTubeShare::finish(bool success, const QVariantMap &info)
{
    // The callback is moved out and the members cleared first, so it runs once and may start
    // another upload from inside. The local holds the adaptor alive until this method is done.
    const Finished finished = std::move(m_finished);
    m_finished = nullptr;
    m_progress = nullptr;
    if (finished) finished(success, info);
}
