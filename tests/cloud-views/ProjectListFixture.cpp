/*
 * Builds an empty projects folder for each test, fills it with projects saved to disk, and shows
 * them in a real list window whose rows can then be looked up. Projects have to be made before the
 * list, because the store reads the folder when it is set up. The lookups go through that list and
 * store, so they work only after makeList.
 */
#include "tests/support/WindowFocus.h"
#include "tests/cloud-views/ProjectListFixture.h"

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/shell/widgets/RecyclingListView.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

// The condition is checked before the clock, so one that already holds returns at once, without
// running the event loop.
bool ProjectListFixture::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QTest::qWait(10);
    }
    return true;
}

void ProjectListFixture::SetUp()
{
    m_projects = OVQuibletManager::projectsDirectory();
    // Clears what an earlier test left, which would otherwise show up as extra rows.
    QDir(m_projects).removeRecursively();
    QDir().mkpath(m_projects);
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("lastOpenProject"));
    // This flag is shared by the whole process and changes the row height, so it is reset both
    // before and after a test.
    GeneralModel::shared().setIsGetSyncCloudStatus(false);
    m_server = std::make_unique<OVServer>();
}

void ProjectListFixture::TearDown()
{
    // The list is a child of the window and was given references to the store and the server, so
    // the window goes first.
    m_window.reset();
    m_store.reset();
    GeneralModel::shared().setIsGetSyncCloudStatus(false);
}

void ProjectListFixture::makeProject(const QString &name, QSize pictureSize, QColor background)
{
    const QString folder = m_projects + QLatin1Char('/') + name;
    ASSERT_TRUE(QDir().mkpath(folder));
    auto project = std::make_shared<VideoDataManager>(folder);
    project->setBackgroundColor(background);
    // A default QSize() counts as empty, so such a project gets no clip and has only its
    // background colour.
    if (!pictureSize.isEmpty()) {
        QImage picture(pictureSize, QImage::Format_RGB32);
        picture.fill(QColor(200, 60, 30));
        ASSERT_TRUE(picture.save(folder + QStringLiteral("/clip.png")));
        auto clip = OVImageSource::initWithFilePath(folder + QStringLiteral("/clip.png"));
        clip->setImageType(OVImageSource::ImageTrack);
        project->addSource(clip);
    }
    project->setNeedSave(true);
    ASSERT_TRUE(project->save());
}

void ProjectListFixture::makeList(int height)
{
    m_store = std::make_unique<OVQuibletManager>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(320, height);
    m_list = new FileListView(*m_store, *m_server, m_window.get());
    m_list->setGeometry(m_window->rect());
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    ASSERT_TRUE(quiblet::test::makeActive(m_window.get()));
}

FileTableCell *ProjectListFixture::cellNamed(const QString &name) const
{
    // Searches only the rows that have a widget now; a project scrolled far away can give null
    // although the store holds it.
    for (const auto &[index, row] : m_list->tableView()->keptRows()) {
        auto *cell = static_cast<FileTableCell *>(row);
        if (cell->videoData() && cell->videoData()->projectName() == name) return cell;
    }
    return nullptr;
}

std::shared_ptr<VideoDataManager> ProjectListFixture::projectNamed(const QString &name) const
{
    for (const auto &project : m_store->videoProjects())
        if (project->projectName() == name) return project;
    return nullptr;
}

std::vector<int> ProjectListFixture::menuEntries(FileTableCell *cell) const
{
    std::vector<int> entries;
    if (!cell->menu()) return entries;
    for (QAction *action : cell->menu()->actions()) entries.push_back(action->isSeparator() ? -1 : action->data().toInt());
    return entries;
}

void ProjectListFixture::saveShot(const QString &name)
{
    const QString folder = quiblet::test::outputFolder("QUIBLET_SHOTS_DIR");
    QDir().mkpath(folder);
    m_window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
