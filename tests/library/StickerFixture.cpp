/*
 * Gives a test its own folders, settings and scripted web service, with a StampManager running
 * over them. SetUp() redirects the environment before it reloads the settings and builds the
 * manager; TearDown() removes the manager before it puts these back. A test scripts replies with
 * serve() and the helpers around it, calls fetchAndWait(), which returns at the pack list, and
 * then settle(), which lets downloads and unpacks finish. The outcome is read from the service,
 * the settings, the manager and the disk. restart() replaces the manager while folders and
 * settings stay.
 */
#include "tests/library/StickerFixture.h"

#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"

#include "tests/support/EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtCore/QThreadPool>

using namespace stickers_test;

void StickerFixture::SetUp()
{
    ASSERT_TRUE(m_root.isValid());
    ASSERT_TRUE(m_service.isRunning());
    m_documents = m_root.filePath(QStringLiteral("Documents"));
    for (const auto &[name, folder] : {std::pair{"XDG_DOCUMENTS_DIR", "Documents"}, std::pair{"XDG_CONFIG_HOME", "config"}}) {
        // The old value is saved before it is overwritten, so TearDown() can put it back for
        // whatever runs next in this process.
        m_savedEnvironment[name] = qgetenv(name);
        qputenv(name, m_root.filePath(QString::fromLatin1(folder)).toLocal8Bit());
    }
    // Has to follow the change of environment, so that the settings are read with the new folders
    // in force.
    platform::UserDefaults::standard().reload();
    platform::StandardFolders::setResourcesDirectory(m_root.filePath(QStringLiteral("resources")));
    restart();
}

void StickerFixture::TearDown()
{
    // Unfinished work may still report to the manager, so it is drained before the manager goes.
    settle();
    m_manager.reset();
    platform::StandardFolders::setResourcesDirectory(QString());
    for (const auto &[name, value] : m_savedEnvironment) qputenv(name.constData(), value);
    platform::UserDefaults::standard().reload();
}

StampManager &StickerFixture::restart()
{
    settle();
    // The new manager is constructed before the assignment destroys the old one, so both exist for
    // a moment; settle() has made the old one idle by then.
    m_manager = std::make_unique<StampManager>();
    return *m_manager;
}

void StickerFixture::fetchAndWait()
{
    // The spy is connected before the fetch starts, so a signal sent during the call itself is
    // counted as well.
    QSignalSpy listed(m_manager.get(), &StampManager::categoriesChanged);
    m_manager->fetchStampSource();
    // A fatal assertion in a helper leaves the helper, not the test that called it; the test goes
    // on with the list it has.
    ASSERT_TRUE(quiblet::test::waitUntil([&] { return listed.count() > 0; }));
}

void StickerFixture::settle()
{
    // Transfers and unpacks hand over to the main thread, which may start
    // more (an unpack after a download): a few rounds reach the end.
    for (int round = 0; round < 6; ++round) {
        // Waiting comes first, so that results posted by the workers are in the queue when the
        // events are processed. The main thread is blocked meanwhile, so a pool job must not wait
        // for it.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

void StickerFixture::useServiceAsHost()
{
    platform::UserDefaults::standard().setObject(StampManager::kStaticResourceHostKey, m_service.baseUrl());
}

void StickerFixture::serveCatalogue(const QString &version, const QJsonArray &links)
{
    const QJsonObject catalogue{{"stamps_info", QJsonObject{{"version", version}, {"links", links}}}};
    serve(StampManager::kCataloguePath, QJsonDocument(catalogue).toJson(), QStringLiteral("application/json"));
}

void StickerFixture::serve(const QString &path, const QByteArray &body, const QString &contentType, int status)
{
    // JSON strings cannot carry raw bytes such as a PNG, so the body travels as base64.
    QJsonObject rule{{"path", path}, {"status", status}, {"body_b64", QString::fromLatin1(body.toBase64())}};
    if (!contentType.isEmpty()) rule.insert("headers", QJsonArray{QJsonArray{"Content-Type", contentType}});
    m_service.respond(rule);
}

QString StickerFixture::archivePath(const QString &iden, const QString &version) const
{
    return QStringLiteral("/packs/%1-%2.zip").arg(iden, version);
}

QJsonObject StickerFixture::packRecord(const QString &iden, const QString &version) const
{
    // The link contains the version, so requestsTo() can tell a request for version 1 from one for
    // version 2. The image count stays "2" whatever the archive holds; the tests also install
    // packs of one and three pictures.
    return QJsonObject{{"iden", iden},
                       {"version", version},
                       {"image-format", "png"},
                       {"image-nums", "2"},
                       {"title", QJsonObject{{"en", iden}}},
                       {"zip-link", m_service.baseUrl() + archivePath(iden, version)}};
}

int StickerFixture::requestsTo(const QString &path)
{
    int count = 0;
    for (const QJsonValue &record : m_service.requests()) count += record.toObject().value("path").toString() == path;
    return count;
}

QVariantMap StickerFixture::stored() const
{
    return platform::UserDefaults::standard().objectForKey(StampManager::kStoredCatalogueKey).toMap();
}

QStringList StickerFixture::idens() const
{
    QStringList list;
    for (const auto &pack : m_manager->categories()) list.append(pack->iden);
    return list;
}

void StickerFixture::installByHand(const QString &iden, const std::map<QString, QByteArray> &files)
{
    // Names may contain folders, as in Gif/xmas-01.gif, because writeFile() creates the path. An
    // empty map creates nothing.
    for (const auto &[name, data] : files) ASSERT_TRUE(writeFile(packFolder() + '/' + iden + '/' + name, data));
}
