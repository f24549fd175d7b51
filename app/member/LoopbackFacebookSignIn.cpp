#include "app/member/LoopbackFacebookSignIn.h"

#include "app/member/FacebookWebSignInDelegate.h"
#include "app/member/MemberClock.h"
#include "app/member/RequestServer.h"
#include "app/member/URLEncoding.h"

#include "platform/foundation/Dispatch.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrlQuery>
#include <QtGui/QDesktopServices>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace {

constexpr qsizetype kMaxRequestBytes = 16384;

QString randomText(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(data.data()), bytes / 4);
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

void reply(QTcpSocket *socket, const char *status, const char *text)
{
    const QByteArray body(text);
    socket->write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

} // namespace

LoopbackFacebookSignIn::LoopbackFacebookSignIn(QString appID, QString authorizeURL, QString graphURL, Opener opener,
                                               int waitMs, QObject *parent)
    : QObject(parent), m_appID(std::move(appID)), m_authorizeURL(std::move(authorizeURL)),
      m_graphURL(std::move(graphURL)), m_opener(std::move(opener)), m_waitMs(waitMs)
{
    if (!m_opener) m_opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, [this] { end(Outcome::Cancel); });
}

LoopbackFacebookSignIn::~LoopbackFacebookSignIn() = default;

void LoopbackFacebookSignIn::dropToken()
{
    m_token.clear();
    m_tokenPermissions.clear();
    m_tokenExpiry = 0;
}

void LoopbackFacebookSignIn::requestAccessToken(const QStringList &permissions)
{
    if (!m_token.isEmpty() && m_tokenPermissions == permissions && MemberClock::now() < m_tokenExpiry) {
        platform::dispatchMain(this, [this] { end(Outcome::Success); });
        return;
    }
    stopListening();
    m_listener = std::make_unique<QTcpServer>();
    if (m_authorizeURL.isEmpty() || !m_listener->listen(QHostAddress::LocalHost, 0)) {
        platform::dispatchMain(this, [this] { end(Outcome::Failure); });
        return;
    }
    connect(m_listener.get(), &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_listener ? m_listener->nextPendingConnection() : nullptr) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRedirect(socket); });
        }
    });
    m_permissions = permissions;
    m_state = randomText(24);
    m_verifier = randomText(48);
    m_redirectURI = QStringLiteral("http://127.0.0.1:%1/").arg(m_listener->serverPort());
    const QByteArray challenge = QCryptographicHash::hash(m_verifier.toLatin1(), QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QUrl url(m_authorizeURL);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("client_id"), m_appID);
    query.addQueryItem(QStringLiteral("redirect_uri"), m_redirectURI);
    query.addQueryItem(QStringLiteral("state"), m_state);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("scope"), permissions.join(QLatin1Char(',')));
    query.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    url.setQuery(query);
    m_wait.start(m_waitMs);
    if (!m_opener(url)) platform::dispatchMain(this, [this] { end(Outcome::Failure); });
}

void LoopbackFacebookSignIn::readRedirect(QTcpSocket *socket)
{
    if (socket->bytesAvailable() > kMaxRequestBytes) return reply(socket, "413 Content Too Large", "");
    if (!socket->canReadLine()) return;
    const QList<QByteArray> requestLine = socket->readLine().trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0] != "GET") return reply(socket, "400 Bad Request", "");
    const QUrl target(QString::fromLatin1(requestLine[1]));
    const QUrlQuery query(target);
    // Anything that does not carry this request's state is not our redirect.
    if (target.path() != QLatin1String("/") || m_state.isEmpty() ||
        query.queryItemValue(QStringLiteral("state")) != m_state)
        return reply(socket, "400 Bad Request", "Unknown request.");
    const QString error = query.queryItemValue(QStringLiteral("error"));
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    reply(socket, "200 OK", "You can close this window and return to Quiblet.");
    stopListening();
    if (!error.isEmpty() || code.isEmpty())
        return end(error == QLatin1String("access_denied") ? Outcome::Cancel : Outcome::Failure);
    exchangeCode(code);
}

void LoopbackFacebookSignIn::exchangeCode(const QString &code)
{
    const QVariantMap params{{QStringLiteral("client_id"), urlEncoding(m_appID)},
                             {QStringLiteral("redirect_uri"), urlEncoding(m_redirectURI)},
                             {QStringLiteral("code"), urlEncoding(code)},
                             {QStringLiteral("code_verifier"), urlEncoding(m_verifier)}};
    RequestServer::startAppendRequestWithURL(
        m_graphURL + QStringLiteral("/oauth/access_token"), QStringLiteral("GET"), params, false,
        [this](std::shared_ptr<RSFormDataRequest> request, const platform::Error &error) {
            const QJsonObject json =
                request ? QJsonDocument::fromJson(request->responseData()).object() : QJsonObject{};
            const QString token = json.value(QStringLiteral("access_token")).toString();
            if (!error.isNull() || !request || request->responseStatusCode() != 200 || token.isEmpty())
                return end(Outcome::Failure);
            m_token = token;
            m_tokenPermissions = m_permissions;
            const double lifetime = json.value(QStringLiteral("expires_in")).toDouble(3600);
            m_tokenExpiry = MemberClock::now() + lifetime;
            end(Outcome::Success);
        },
        this);
}

void LoopbackFacebookSignIn::graphRequest(const QString &path)
{
    const QVariantMap params{{QStringLiteral("fields"), QStringLiteral("email")},
                             {QStringLiteral("access_token"), urlEncoding(m_token)}};
    RequestServer::startAppendRequestWithURL(
        m_graphURL + QLatin1Char('/') + path, QStringLiteral("GET"), params, false,
        [this, path](std::shared_ptr<RSFormDataRequest> request, const platform::Error &error) {
            platform::Error failure = error;
            if (failure.isNull() && request && request->responseStatusCode() != 200)
                failure = platform::Error{request->responseString(), request->responseStatusCode(), {}};
            if (m_delegate) m_delegate->facebookRequestDidFinish(*this, path, request ? request->responseString() : QString(), failure);
        },
        this);
}

void LoopbackFacebookSignIn::end(Outcome outcome)
{
    stopListening();
    if (!m_delegate) return;
    switch (outcome) {
    case Outcome::Success: return m_delegate->facebookLoginDidSuccess(*this);
    case Outcome::Failure: return m_delegate->facebookLoginDidFail(*this);
    case Outcome::Cancel: return m_delegate->facebookCancel(*this);
    }
}

void LoopbackFacebookSignIn::stopListening()
{
    m_wait.stop();
    m_state.clear();
    if (m_listener) {
        m_listener->close();
        m_listener.release()->deleteLater();
    }
}
