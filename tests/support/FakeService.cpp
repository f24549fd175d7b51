/*
 * Drives a Python child process by a line protocol: each command is one JSON object on its
 * standard input, and each answer one JSON line on its standard output. The constructor blocks
 * until the first line names the port, and a port above zero is what marks the service as running.
 * respond, requests and clear all go through command, which waits for its answer before it
 * returns, so a rule is acknowledged before the test goes on.
 */
#include "tests/support/FakeService.h"

#include "tests/support/ExternalTool.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QJsonDocument>

namespace quiblet::test {
namespace {
constexpr int kAnswerTimeoutMs = 10000;
// Starting Python on a machine busy with parallel builds and tests can take
// longer than any answer.
constexpr int kStartTimeoutMs = 60000;

QJsonObject readLine(QProcess &process, int timeoutMs = kAnswerTimeoutMs)
{
    while (!process.canReadLine()) {
        // The timeout applies to each wait for more bytes, not to the whole line. A timeout or a
        // closed process gives an empty object, as does a line that isn't a JSON object.
        if (!process.waitForReadyRead(timeoutMs)) return {};
    }
    return QJsonDocument::fromJson(process.readLine()).object();
}
} // namespace

FakeService::FakeService(const QString &tlsCertificate, const QString &tlsKey)
    : m_tls(!tlsCertificate.isEmpty() && !tlsKey.isEmpty())
{
    QStringList arguments{quiblet::test::sourcePath(QStringLiteral("tests/support/fake_service.py"))};
    if (m_tls) arguments << QStringLiteral("--tls-cert") << tlsCertificate << QStringLiteral("--tls-key") << tlsKey;
    // Python's error output goes to the test's own, which keeps standard output for protocol lines
    // alone.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(systemPython(), arguments);
    if (!m_process.waitForStarted(kStartTimeoutMs)) return;
    // An empty answer has no "port", so toInt gives 0 and isRunning stays false.
    m_port = readLine(m_process, kStartTimeoutMs).value(QStringLiteral("port")).toInt();
}

FakeService::~FakeService()
{
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kAnswerTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString FakeService::baseUrl(const QString &host) const
{
    return QStringLiteral("%1://%2:%3").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"), host).arg(m_port);
}

QJsonObject FakeService::command(const QJsonObject &command)
{
    if (!isRunning()) return {};
    // Compact JSON holds no line breaks, so the added newline ends exactly one command.
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    return readLine(m_process);
}

void FakeService::respond(const QJsonObject &rule)
{
    QJsonObject message = rule;
    // Replaces any "cmd" already in the rule; the caller's object is untouched because message is
    // a copy.
    message.insert(QStringLiteral("cmd"), QStringLiteral("respond"));
    command(message);
}

QJsonArray FakeService::requests()
{
    return command({{QStringLiteral("cmd"), QStringLiteral("requests")}}).value(QStringLiteral("requests")).toArray();
}

void FakeService::clear() { command({{QStringLiteral("cmd"), QStringLiteral("clear")}}); }

QByteArray recordBody(const QJsonObject &record)
{
    return QByteArray::fromBase64(record.value(QStringLiteral("body_b64")).toString().toLatin1());
}

QString recordHeader(const QJsonObject &record, const QString &name)
{
    for (const QJsonValue &entry : record.value(QStringLiteral("headers")).toArray()) {
        const QJsonArray pair = entry.toArray();
        if (pair.at(0).toString().compare(name, Qt::CaseInsensitive) == 0) return pair.at(1).toString();
    }
    return {};
}

} // namespace quiblet::test
