#pragma once
// Running a share to its end and reading what the scripted service got.

#include "app/export/share/ShareAdaptor.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <memory>
#include <vector>

struct ShareOutcome {
    int finishedCalls = 0;
    bool success = false;
    QVariantMap info;
    std::vector<float> progress;
};

// Uploads through `adaptor` and waits (up to 20 s) for its finish, then a
// little more to see that nothing else arrives.
ShareOutcome runShare(const std::shared_ptr<ShareAdaptor> &adaptor, const QString &path,
                      const QString &title = QStringLiteral("clip"),
                      const QString &description = QStringLiteral("Quiblet Video"));
// The requests of a path, in arrival order.
QJsonArray requestsTo(const QJsonArray &all, const QString &path);
// A header's value in a request record (names compared without case).
QString headerOf(const QJsonObject &record, const QString &name);
// Writes `bytes` to a file and returns its path.
QString writeFile(const QString &path, const QByteArray &bytes);

#include "platform/net/LoopbackRedirect.h"
#include "tests/support/FakeService.h"
#include "tests/support/MemorySecretBackend.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <list>

// A video site played by the scripted service in its share mode, the
// secret store in memory, the browser played by curl (-sL, so the site's
// 302 reaches the program's loopback listener), and every log line kept.
class SiteShareFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets user defaults, removed again at the end.
    void setSettings(const QList<QPair<QString, QString>> &settings);
    // The opener: records the page, and unless `beforeBrowser` says no,
    // runs curl on it (after `beforeBrowser` ran).
    platform::net::LoopbackRedirect::Opener browser(std::function<bool(const QUrl &page)> beforeBrowser = {});
    // One GET straight to a loopback address; the status line of the answer.
    static QByteArray browse(const QUrl &url);
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 20000);
    QJsonObject shareCommand(const QJsonObject &command) { return m_service.command(command); }
    // The method and path of every request, "METHOD /path".
    QStringList requestLines();
    // Fills a file with `bytes` bytes of a pattern.
    QString movie(qint64 bytes, const QString &name = QStringLiteral("clip.mp4"));
    QByteArray md5Of(const QString &path);
    // Whether any log line holds `text`.
    bool logged(const QString &text) const;
    QString secretRecord(const QString &key) const;

    quiblet::test::FakeService m_service;
    QTemporaryDir m_folder;
    std::shared_ptr<quiblet::test::MemorySecretBackend::Entries> m_secrets;
    QList<QUrl> m_opened;
    std::list<QProcess> m_browsers;
    QStringList m_settingKeys;
};
