#pragma once
// Starts tests/support/fake_service.py (one process, one base URL on
// 127.0.0.1) and talks to it over its stdin and stdout: rules for its
// replies in, records of what really arrived out. The process ends with
// this object.

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QString>

namespace quiblet::test {

class FakeService {
public:
    // HTTPS with the given certificate chain and key when both are given.
    explicit FakeService(const QString &tlsCertificate = {}, const QString &tlsKey = {});
    ~FakeService();
    FakeService(const FakeService &) = delete;
    FakeService &operator=(const FakeService &) = delete;

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" (https with TLS); another host name may be
    // asked for (it must resolve to 127.0.0.1).
    QString baseUrl(const QString &host = QStringLiteral("127.0.0.1")) const;

    // Adds a reply rule (see fake_service.py).
    void respond(const QJsonObject &rule);
    // What arrived so far, in order.
    QJsonArray requests();
    void clear();

    // One command and its answer; an empty object when the service is gone.
    QJsonObject command(const QJsonObject &command);

private:
    QProcess m_process;
    int m_port = 0;
    bool m_tls = false;
};

// Helpers for the records the service returns.
QByteArray recordBody(const QJsonObject &record);
// The first value of a received header (case-insensitive name); null when absent.
QString recordHeader(const QJsonObject &record, const QString &name);

} // namespace quiblet::test
