/*
 * Lets the first process of a configuration own a local socket and later ones pass it a request.
 * The sender builds its text with messageFor() and sends it framed through sendToRunning(), which
 * blocks until the answer or a timeout. The listening side gathers bytes in accept() until the
 * frame is whole, checks them with parse(), answers and then calls the handler. Both sides compute
 * the name in socketPath(), so they meet only if they see the same configuration and runtime
 * folders.
 */
#include "app/shell/launch/SingleInstance.h"

#include "platform/foundation/StandardFolders.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

namespace {

const QByteArray kReopen = QByteArrayLiteral("reopen");
const QByteArray kOpenPrefix = QByteArrayLiteral("open\t");
const QByteArray kAnswer = QByteArrayLiteral("ok");
constexpr int kHeaderBytes = 4;

QByteArray framed(const QByteArray &message)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    // QDataStream writes the length as four bytes, highest first, the way accept() reads it:
    // "reopen" becomes 0 0 0 6 and six letters, ten bytes in all.
    stream << quint32(message.size());
    return out + message;
}

} // namespace

QString SingleInstance::socketPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Quiblet");
    QDir().mkpath(folder);
    const QByteArray config = QDir(platform::StandardFolders::configDirectory()).absolutePath().toUtf8();
    // Sixteen hex digits keep the name short, as the system limits the length of a socket path.
    const QByteArray hash = QCryptographicHash::hash(config, QCryptographicHash::Sha256).toHex().left(16);
    return folder + QStringLiteral("/quiblet-") + QString::fromLatin1(hash) + QStringLiteral(".socket");
}

QByteArray SingleInstance::messageFor(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) continue;
        // Made absolute in the sending process, because the receiver may have another working
        // folder.
        return kOpenPrefix + QFileInfo(argument).absoluteFilePath().toUtf8();
    }
    return kReopen;
}

std::optional<SingleInstance::Request> SingleInstance::parse(const QByteArray &message)
{
    if (message.size() > kMaxMessageBytes) return std::nullopt;
    if (message == kReopen) return Request{Request::Reopen, {}};
    if (!message.startsWith(kOpenPrefix)) return std::nullopt;
    const QString path = QString::fromUtf8(message.mid(kOpenPrefix.size()));
    // The path comes from another process, so the rules messageFor() keeps are checked again:
    // "open\tdocs/a" is refused as relative.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0))) return std::nullopt;
    return Request{Request::Open, path};
}

bool SingleInstance::sendToRunning(const QByteArray &message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    // The timeout holds for each wait separately, so the whole call can take longer than
    // timeoutMs.
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(framed(message));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (socket.bytesAvailable() < kAnswer.size())
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    return socket.read(kAnswer.size()) == kAnswer;
}

SingleInstance::SingleInstance(Handler handler, QObject *parent) : QObject(parent), m_handler(std::move(handler))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::listen()
{
    if (isListening()) return true;
    const QString path = socketPath();
    delete m_server;
    m_server = new QLocalServer(this);
    // The access option has to be set before listen(), which creates the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        // A socket nobody answers on was left by an editor that died.
        QLocalSocket probe;
        probe.connectToServer(path);
        // An answer means another editor is running, and its socket must stay. Only after this
        // test may the file be removed.
        if (probe.waitForConnected(500)) return false;
        QLocalServer::removeServer(path);
        if (!m_server->listen(path)) return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    // One signal can stand for several waiting connections.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
            if (!guard) return;
            QLocalSocket *connection = guard.data();
            if (connection->property("answered").toBool()) return;
            // A frame may arrive in pieces. The header is only peeked at, so an early return
            // leaves all bytes in place for the next readyRead.
            if (connection->bytesAvailable() < kHeaderBytes) return;
            QDataStream header(connection->peek(kHeaderBytes));
            quint32 length = 0;
            header >> length;
            if (length > kMaxMessageBytes) {
                // Too long: dropped unread.
                connection->setProperty("answered", true);
                connection->disconnectFromServer();
                return;
            }
            if (connection->bytesAvailable() < kHeaderBytes + qint64(length)) return;
            connection->read(kHeaderBytes);
            const QByteArray message = connection->read(length);
            // Marks the connection as finished, so bytes that follow the first message are
            // ignored.
            connection->setProperty("answered", true);
            const std::optional<Request> request = parse(message);
            if (!request) {
                connection->disconnectFromServer();
                return;
            }
            // The answer goes out before the handler runs, so the waiting launch can exit without
            // sitting through an import.
            connection->write(kAnswer);
            connection->flush();
            connection->disconnectFromServer();
            if (m_handler) m_handler(*request);
        });
    }
}
