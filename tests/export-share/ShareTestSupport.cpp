/*
 * Drives shares to their finish and turns what the scripted service recorded into values that
 * tests can compare. Callbacks arrive through the event loop, so the waiting functions process
 * events on the calling thread instead of sleeping. runShare() collects one share's outcome, and
 * requestsTo() and headerOf() pick the JSON records apart. The fixture adds secrets in memory,
 * curl as the browser and a message handler that keeps log lines. Those lines and the earlier
 * handler are shared by the whole file, set up in SetUp() and handed back in TearDown().
 */
#include "tests/export-share/ShareTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>

ShareOutcome runShare(const std::shared_ptr<ShareAdaptor> &adaptor, const QString &path, const QString &title,
                      const QString &description)
{
    // Both callbacks hold a share of this, so one that comes after the return still writes to live
    // memory.
    auto outcome = std::make_shared<ShareOutcome>();
    adaptor->upload(
        path, title, description, [outcome](float fraction) { outcome->progress.push_back(fraction); },
        [outcome](bool success, const QVariantMap &info) {
            // Counted and not just flagged, so a second finish is visible to the test; success and
            // info are then those of the latest call.
            ++outcome->finishedCalls;
            outcome->success = success;
            outcome->info = info;
        });
    const QDeadlineTimer deadline(20000);
    // After a timeout finishedCalls is still 0, which tells a share that didn't answer from one
    // that finished false.
    while (outcome->finishedCalls == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QDeadlineTimer settle(200);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // A copy, so nothing that arrives later changes what the caller compares.
    return *outcome;
}

QJsonArray requestsTo(const QJsonArray &all, const QString &path)
{
    QJsonArray matching;
    for (const QJsonValue &value : all)
        if (value.toObject().value(QStringLiteral("path")).toString() == path) matching.append(value);
    return matching;
}

// Headers are recorded as pairs of name and value, and the first match wins. A header that is
// absent gives an empty string.
QString headerOf(const QJsonObject &record, const QString &name)
{
    for (const QJsonValue &pair : record.value(QStringLiteral("headers")).toArray())
        if (pair.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0) return pair.toArray().at(1).toString();
    return {};
}

// Replaces what the file held. An open or a write that fails, or one that falls short, gives an
// empty path, which a caller can check.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

#include "platform/foundation/SecretStore.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtNetwork/QTcpSocket>

namespace {

// Qt calls the message handler on whichever thread logs, so the kept lines need a lock.
QMutex logMutex;
QStringList logLines;
QtMessageHandler previousHandler = nullptr;

void keepLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // Held in a block of its own, so the earlier handler runs without the lock.
        QMutexLocker locker(&logMutex);
        logLines << message;
    }
    if (previousHandler) previousHandler(type, context, message);
}

} // namespace

void SiteShareFixture::SetUp()
{
    ASSERT_TRUE(m_service.isRunning());
    ASSERT_TRUE(m_folder.isValid());
    // Loads the share mode into the running service. If that fails, setup stops before the secret
    // store and the message handler are replaced.
    const QJsonObject loaded = m_service.command(
        {{"cmd", "mode"}, {"path", quiblet::test::sourcePath(QStringLiteral("tests/support/fake_share_service.py"))}});
    ASSERT_TRUE(loaded.value("ok").toBool());
    m_secrets = std::make_shared<quiblet::test::MemorySecretBackend::Entries>();
    platform::SecretStore::setShared(
        std::make_unique<platform::SecretStore>(std::make_unique<quiblet::test::MemorySecretBackend>(m_secrets)));
    {
        // Lines of an earlier test would otherwise be found by logged() in this one.
        QMutexLocker locker(&logMutex);
        logLines.clear();
    }
    // Every category speaks, debug included, so a secret in any line shows.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    previousHandler = qInstallMessageHandler(keepLog);
}

void SiteShareFixture::TearDown()
{
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());
    // Gives each curl up to 5 s to end by itself; destroying a QProcess that still runs kills it.
    for (QProcess &process : m_browsers) process.waitForFinished(5000);
    for (const QString &key : std::as_const(m_settingKeys)) platform::UserDefaults::standard().removeObjectForKey(key);
}

void SiteShareFixture::setSettings(const QList<QPair<QString, QString>> &settings)
{
    for (const auto &setting : settings) {
        platform::UserDefaults::standard().setObject(setting.first, setting.second);
        m_settingKeys << setting.first;
    }
}

// The opener holds a pointer to the fixture and must not be called after it is gone. It returns
// true even when `beforeBrowser` holds curl back, so the program sees a page that opened and was
// not answered.
platform::net::LoopbackRedirect::Opener SiteShareFixture::browser(std::function<bool(const QUrl &page)> beforeBrowser)
{
    return [this, beforeBrowser](const QUrl &page) {
        m_opened << page;
        if (beforeBrowser && !beforeBrowser(page)) return true;
        // A QProcess can be neither copied nor moved, and a list leaves its elements in place as
        // it grows.
        QProcess &curl = m_browsers.emplace_back();
        curl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        curl.start(QStringLiteral("curl"), {QStringLiteral("-sL"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                            QString::fromLatin1(page.toEncoded())});
        return true;
    };
}

QByteArray SiteShareFixture::browse(const QUrl &url)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(url.port()));
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::connected, [&] {
        socket.write("GET " + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    waitFor([&] { return answer.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState; }, 5000);
    return answer.left(answer.indexOf("\r\n"));
}

// The condition is tested before the deadline, so one that already holds gives true without
// processing any events.
bool SiteShareFixture::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QStringList SiteShareFixture::requestLines()
{
    QStringList lines;
    for (const QJsonValue &record : m_service.requests())
        lines << record.toObject().value("method").toString() + QLatin1Char(' ') +
                     record.toObject().value("path").toString();
    return lines;
}

QString SiteShareFixture::movie(qint64 bytes, const QString &name)
{
    QByteArray data(bytes, '\0');
    for (qint64 i = 0; i < bytes; ++i) data[i] = char(i * 7 + i / 4093);
    return writeFile(m_folder.filePath(name), data);
}

// Lower-case hex, or empty when the file can't be opened.
QByteArray SiteShareFixture::md5Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
}

bool SiteShareFixture::logged(const QString &text) const
{
    QMutexLocker locker(&logMutex);
    for (const QString &line : std::as_const(logLines))
        if (line.contains(text)) return true;
    return false;
}

// Empty when nothing is stored under the key.
QString SiteShareFixture::secretRecord(const QString &key) const
{
    return QString::fromUtf8(m_secrets->values.value(key));
}
