/*
 * Makes a throwaway certificate authority and a server certificate signed by it, by running the
 * openssl command line. The constructor writes the extension file first, then runs three steps
 * that each read what earlier ones wrote. Any failure returns early, before m_valid is set.
 */
#include "tests/support/TestCertificates.h"

#include "tests/support/ExternalTool.h"

#include <QtCore/QFile>

namespace quiblet::test {

TestCertificates::TestCertificates(const QStringList &dnsNames)
{
    const QString openssl = QStringLiteral("openssl");
    const auto path = [this](const char *name) { return m_dir.filePath(QLatin1String(name)); };
    QStringList names;
    // The names {"localhost", "a.test"} become "subjectAltName=DNS:localhost,DNS:a.test" in the
    // extension file.
    for (const QString &name : dnsNames) names << QStringLiteral("DNS:") + name;
    QFile extensions(path("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly)) return;
    extensions.write("subjectAltName=" + names.join(QLatin1Char(',')).toUtf8() + "\n"
                     "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    extensions.close();

    // The order is fixed: the self-signed authority, then the server's key and signing request,
    // then the signature that needs both. The extensions are given at signing, since x509 -req
    // takes them from -extfile here. -nodes leaves the keys without a passphrase, so openssl
    // doesn't stop to ask for one.
    const QStringList steps[] = {
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Quiblet Test CA"),
         QStringLiteral("-keyout"), path("ca.key"), QStringLiteral("-out"), path("ca.pem")},
        {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
         QStringLiteral("/CN=") + dnsNames.value(0), QStringLiteral("-keyout"), path("server.key"),
         QStringLiteral("-out"), path("server.csr")},
        {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path("server.csr"),
         QStringLiteral("-CA"), path("ca.pem"), QStringLiteral("-CAkey"), path("ca.key"),
         QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
         path("server.ext"), QStringLiteral("-out"), path("server.pem")},
    };
    for (const QStringList &arguments : steps) {
        if (!runTool(openssl, arguments).ok()) return;
    }
    m_valid = true;
}

} // namespace quiblet::test
