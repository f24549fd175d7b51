#pragma once
// A throw-away certificate authority and one server certificate signed by
// it, made with the openssl command in a temporary folder, for TLS tests
// against the fake service.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

namespace quiblet::test {

class TestCertificates {
public:
    // A server certificate for the given DNS names (subject alternative
    // names).
    explicit TestCertificates(const QStringList &dnsNames);

    bool isValid() const { return m_valid; }
    QString authorityFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString certificateFile() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString keyFile() const { return m_dir.filePath(QStringLiteral("server.key")); }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

} // namespace quiblet::test
