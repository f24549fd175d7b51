/*
 * Receives the browser's return from an OAuth sign-in on a local HTTP port. listen opens the port
 * and makes a new state and verifier, open starts the browser and the wait, and readRequest checks
 * what arrives. Each outcome goes through finish, which closes the listener and calls the callback
 * once. listen must succeed before open, or open reports Failed.
 */
#include "platform/net/LoopbackRedirect.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrlQuery>
#include <QtGui/QDesktopServices>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace platform::net {

namespace {

constexpr qsizetype kMaxRequestBytes = 16384;

// disconnectFromHost closes the socket only after the pending bytes are written, so the answer
// still goes out.
void reply(QTcpSocket *socket, const char *status, const char *text)
{
    const QByteArray body(text);
    socket->write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

} // namespace

LoopbackRedirect::LoopbackRedirect(Opener opener, int waitMs, QObject *parent)
    : QObject(parent), m_opener(std::move(opener)), m_waitMs(waitMs)
{
    if (!m_opener) m_opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, [this] { finish(Outcome::TimedOut, {}); });
}

LoopbackRedirect::~LoopbackRedirect() { cancel(); }

QString LoopbackRedirect::randomText(int bytes)
{
    // The generator fills whole 32-bit words, so the size is rounded up to a multiple of 4 and cut
    // back afterwards: 10 bytes are drawn as 12.
    QByteArray data((bytes + 3) / 4 * 4, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    data.truncate(bytes);
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool LoopbackRedirect::listen(const QString &redirectURI)
{
    cancel();
    QUrl wanted(redirectURI.trimmed());
    quint16 port = 0;
    m_path = QStringLiteral("/");
    if (!redirectURI.trimmed().isEmpty()) {
        const QString host = wanted.host().toLower();
        if (!wanted.isValid() || wanted.scheme() != QLatin1String("http") ||
            (host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost")) || wanted.port(0) < 0)
            return false;
        port = quint16(wanted.port(0));
        if (!wanted.path().isEmpty()) m_path = wanted.path();
    }
    m_listener = std::make_unique<QTcpServer>();
    if (!m_listener->listen(QHostAddress::LocalHost, port)) {
        m_listener.reset();
        return false;
    }
    connect(m_listener.get(), &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_listener ? m_listener->nextPendingConnection() : nullptr) {
            // A pending socket belongs to the server and would be deleted with it; finish drops
            // the server right after the answer is queued, so the socket moves to this object.
            socket->setParent(this);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        }
    });
    // Port 0 lets the system choose, so the address is rebuilt with the real port; a fixed one is
    // kept as the caller wrote it.
    if (redirectURI.trimmed().isEmpty() || port == 0) {
        QUrl chosen;
        chosen.setScheme(QStringLiteral("http"));
        chosen.setHost(redirectURI.trimmed().isEmpty() ? QStringLiteral("127.0.0.1") : wanted.host());
        chosen.setPort(m_listener->serverPort());
        chosen.setPath(m_path);
        m_redirectURI = chosen.toString();
    } else {
        m_redirectURI = redirectURI.trimmed();
    }
    m_state = randomText(24);
    // 48 bytes become 64 base64url characters, within the 43 to 128 that PKCE allows. cancel
    // leaves the verifier alone, so it can still be read once the code has arrived.
    m_verifier = randomText(48);
    return true;
}

// The PKCE S256 challenge: the hash covers the verifier's text, not the random bytes behind it.
QString LoopbackRedirect::challenge() const
{
    return QString::fromLatin1(QCryptographicHash::hash(m_verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

void LoopbackRedirect::open(const QUrl &authorizeURL, Done done)
{
    m_done = std::move(done);
    if (!m_listener) {
        // Queued so that the callback does not run before open has returned.
        QMetaObject::invokeMethod(this, [this] { finish(Outcome::Failed, {}); }, Qt::QueuedConnection);
        return;
    }
    m_wait.start(m_waitMs);
    if (!m_opener(authorizeURL))
        QMetaObject::invokeMethod(this, [this] { finish(Outcome::Failed, {}); }, Qt::QueuedConnection);
}

// Does not call the pending callback. With the state cleared, a request on a socket that is still
// open gets a 400.
void LoopbackRedirect::cancel()
{
    m_wait.stop();
    m_state.clear();
    if (m_listener) {
        m_listener->close();
        // Deletion waits for the event loop, as this can run while one of the listener's own
        // signals is being handled.
        m_listener.release()->deleteLater();
    }
}

void LoopbackRedirect::readRequest(QTcpSocket *socket)
{
    if (socket->bytesAvailable() > kMaxRequestBytes) return reply(socket, "413 Content Too Large", "");
    // The request line may arrive in pieces; the next readyRead tries again.
    if (!socket->canReadLine()) return;
    const QList<QByteArray> requestLine = socket->readLine().trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0] != "GET") return reply(socket, "400 Bad Request", "");
    const QUrl target(QString::fromLatin1(requestLine[1]));
    const QUrlQuery query(target);
    // Anything that does not carry this request's state is not our redirect.
    if (target.path() != m_path || m_state.isEmpty() || !m_done ||
        query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != m_state)
        return reply(socket, "400 Bad Request", "Unknown request.");
    const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    reply(socket, "200 OK", "You can close this window and return to Quiblet.");
    if (error == QLatin1String("access_denied")) return finish(Outcome::Denied, {});
    if (!error.isEmpty() || code.isEmpty()) return finish(Outcome::Failed, {});
    finish(Outcome::Code, code);
}

void LoopbackRedirect::finish(Outcome outcome, const QString &code)
{
    // Stopping the timer and moving the callback out come before the call, so a second finish does
    // nothing and the callback may itself start a new listen and open.
    cancel();
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done) done(outcome, code);
}

} // namespace platform::net
