/*
 * Prepares a main window that tests can drive against real files on disk, and takes it down again.
 * Each run starts from settings with known values and a projects folder wiped and refilled with
 * one saved project, which the store created afterwards picks up as its current one. The window
 * comes up in a separate step, so a test can choose the server first, and it borrows the store,
 * the sound engine and the server as raw pointers. Teardown therefore ends the window before the
 * store and the server.
 */
#include "tests/shell/window/MainWindowFixture.h"

#include "app/member/OVServer.h"
#include "app/model/document/DocumentProjectContext.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "app/shell/workspace/MainWindowView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtTest/QTest>

void MainWindowFixture::SetUp()
{
    FFmpegSourceMediaServices::install();
    auto &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(QStringLiteral("PanelParameter"));
    defaults.setObject(QStringLiteral("GuideView"), 1);
    defaults.removeObjectForKey(QStringLiteral("lastOpenProject"));
    defaults.removeObjectForKey(MainWindowController::kHelpPageKey);
    m_projects = OVQuibletManager::projectsDirectory();
    // The folder is wiped before the store is built, so projects left by an earlier run cannot
    // become the current one.
    QDir(m_projects).removeRecursively();
    const QString folder = m_projects + QStringLiteral("/Untitled Project");
    QDir().mkpath(folder);
    auto first = std::make_shared<VideoDataManager>(folder);
    first->setVideoSize(QSizeF(1920, 1080));
    first->setNeedSave(true);
    ASSERT_TRUE(first->save());
    m_store = std::make_unique<OVQuibletManager>();
    // Dereferences the current project at once, so the project must already be saved on disk when
    // the store is constructed.
    GeneralModel::shared().setOpenProject(m_store->currentVideo()->projectContext());
    GeneralModel::shared().setPasteSource(nullptr);
}

void MainWindowFixture::TearDown()
{
    // Observers registered by a test body under this fixture capture its locals by reference.
    // Those are gone by now, so the observers go before anything below can post.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_window.reset();
    OVQuibletManager::defaultManager().setCurrentVideo(nullptr);
    GeneralModel::shared().setPasteSource(nullptr);
    GeneralModel::shared().setIsGetSyncCloudStatus(false);
    GeneralModel::shared().setOpenProject(nullptr);
    m_store.reset();
    m_ownServer.reset();
}

void MainWindowFixture::open(OVServer *server)
{
    if (!server) {
        m_ownServer = std::make_unique<OVServer>();
        server = m_ownServer.get();
    }
    MainWindowServices services;
    services.store = m_store.get();
    services.engine = &m_engine;
    services.server = server;
    services.quit = [this] { ++m_quits; };
    services.openUrl = [this](const QUrl &url) { m_opened << url; };
    m_window = std::make_unique<MainWindowController>(services);
    m_window->resize(1280, 800);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    // The project arrives through the event loop after the window is shown, hence the wait of up
    // to 4 s.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->mainView()->currentVideo() != nullptr; }, 4000));
    // The annotation layer and the undo history follow the shared store's
    // project.
    OVQuibletManager::defaultManager().setCurrentVideo(project());
}

std::shared_ptr<OVSource> MainWindowFixture::addSticker(double start, double duration)
{
    const QString path = project()->projectPath() + QStringLiteral("/sticker.png");
    // The picture is written once per project folder; a second sticker reuses the same file.
    if (!QFileInfo::exists(path)) {
        QImage picture(64, 64, QImage::Format_ARGB32);
        picture.fill(QColor(30, 160, 90));
        picture.save(path);
    }
    auto layer = OVImageSource::initWithFilePath(path);
    layer->setImageType(OVImageSource::ImageOverlay);
    layer->setStartTime(start);
    layer->setDuration(duration);
    // The variant has to hold the base pointer type: observers read it back as a shared pointer to
    // OVSource, and one holding the derived pointer type would not match.
    const auto source = std::static_pointer_cast<OVSource>(layer);
    project()->addSource(source);
    VideoDataManager::postSourcesVariation(VideoDataManager::kVariationAdd, {QVariant::fromValue(source)});
    return source;
}

bool MainWindowFixture::blockProjectFolder()
{
    const QString folder = project()->projectPath();
    QFile blocker(folder);
    // The file can take the folder's path only once the folder is gone, so the open is tried after
    // a successful removal. Opening for writing creates the file, which stays when the local QFile
    // closes.
    return QDir(folder).removeRecursively() && blocker.open(QIODevice::WriteOnly);
}
