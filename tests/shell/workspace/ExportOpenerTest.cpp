// The export opener: one window per request, kept while it still fits its
// project, and windows that close after being replaced leave the newest in
// place.

#include "app/export/windows/ExportSetWindowController.h"
#include "app/export/windows/ExportWindowOpener.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/titlebar/TitleBarView.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/shell/widgets/WidgetTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test two projects in a temporary folder and an opener of its own. Closed windows are
// deleted later through the event queue, so the tests flush deferred deletions by hand wherever
// they check that a window is gone.
class ExportOpener : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_first = project(QStringLiteral("First"));
        m_second = project(QStringLiteral("Second"));
    }
    void TearDown() override
    {
        m_opener.reset();
        // Names the DeferredDelete type explicitly, because ordinary event processing may leave
        // such deletions waiting. Windows still pending would otherwise last into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::shared_ptr<VideoDataManager> project(const QString &name)
    {
        QDir().mkpath(m_folder.filePath(name));
        auto made = std::make_shared<VideoDataManager>(m_folder.filePath(name));
        made->setProjectName(name);
        // A fixed starting version, so the one written by a later save can be told apart from it.
        made->setModifiedVersion(QStringLiteral("1"));
        return made;
    }
    // Export windows on screen.
    static int shownWindows()
    {
        int count = 0;
        // A window that is closed but not yet deleted is still a top-level widget, so visibility
        // is tested along with the name.
        for (QWidget *widget : QApplication::topLevelWidgets())
            count += widget->objectName() == QLatin1String("ExportSetWindow") && widget->isVisible() ? 1 : 0;
        return count;
    }

    // Declared first and so destroyed last: the folder outlives the projects and the opener that
    // work in it.
    QTemporaryDir m_folder;
    std::shared_ptr<VideoDataManager> m_first;
    std::shared_ptr<VideoDataManager> m_second;
    std::unique_ptr<ExportWindowOpener> m_opener = std::make_unique<ExportWindowOpener>();
};

TEST_F(ExportOpener, KeptForTheSameUnchangedProjectOnlyAndCentredOnTheMainWindow)
{
    QMainWindow main;
    main.setGeometry(100, 80, 1200, 800);
    shelltest::showAndWait(&main);

    m_opener->exportVideoWithData(m_first, &main);
    // A QPointer turns null when its object is deleted, which is how the checks below observe the
    // release.
    QPointer<ExportSetWindowController> first = m_opener->exportProjectWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->videoData(), m_first);
    EXPECT_EQ(first->projectVersion(), QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first->window()));
    const QPoint mainCentre = main.frameGeometry().center();
    const QPoint windowCentre = first->window()->frameGeometry().center();
    // Integer centres are rounded, so a small difference is allowed. Without a frame the main
    // window's centre is (699, 479); a window centred on (700, 480) is 1 + 1 = 2 away and still
    // passes.
    EXPECT_LE((mainCentre - windowCentre).manhattanLength(), 2);

    m_opener->exportVideoWithData(m_first, &main);
    // Same project and same version "1", so the request returns the existing window.
    EXPECT_EQ(m_opener->exportProjectWindow(), first.data());

    // Saved with changes: a new window, the old one closed.
    m_first->setNeedSave(true);
    ASSERT_TRUE(m_first->save());
    // Without a new version the next request would rightly reuse the window, so the test stops
    // here if the save did not change it.
    ASSERT_NE(m_first->modifiedVersion(), QStringLiteral("1"));
    m_opener->exportVideoWithData(m_first, &main);
    QPointer<ExportSetWindowController> afterSave = m_opener->exportProjectWindow();
    EXPECT_NE(afterSave.data(), first.data());
    EXPECT_EQ(afterSave->projectVersion(), m_first->modifiedVersion());

    m_opener->exportVideoWithData(m_second, &main);
    QPointer<ExportSetWindowController> other = m_opener->exportProjectWindow();
    EXPECT_NE(other.data(), afterSave.data());
    EXPECT_EQ(other->videoData(), m_second);
    // One flush releases both replaced windows, leaving the one for the second project on screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_FALSE(afterSave);
    EXPECT_EQ(shownWindows(), 1);
}

TEST_F(ExportOpener, AReplacedWindowClosingLaterKeepsTheNewest)
{
    m_opener->exportVideoWithData(m_first);
    QPointer<ExportSetWindowController> older = m_opener->exportProjectWindow();
    ASSERT_TRUE(older);
    m_opener->exportVideoWithData(m_second);
    ExportSetWindowController *newest = m_opener->exportProjectWindow();
    // The older controller is still alive here, as its deletion is deferred, so the two addresses
    // cannot coincide.
    ASSERT_NE(newest, older.data());
    // The replaced window was closed, and its close left the newest kept.
    EXPECT_FALSE(older->window()->isVisible());
    EXPECT_EQ(m_opener->exportProjectWindow(), newest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(older);
    EXPECT_EQ(m_opener->exportProjectWindow(), newest);
    EXPECT_TRUE(newest->window()->isVisible());

    // The newest closing by itself is forgotten, and released only after
    // its close.
    QPointer<ExportSetWindowController> newestGuard = newest;
    newest->window()->close();
    // The opener forgets the window during the close itself, while the object stays alive until
    // the flush. Deleting it at once would destroy it inside its own close handling.
    EXPECT_EQ(m_opener->exportProjectWindow(), nullptr);
    EXPECT_TRUE(newestGuard);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(newestGuard);
}

TEST_F(ExportOpener, OneWindowPerNotificationAndTheExportButtonOpensTheCurrentProject)
{
    // The program's opener observes the notice; this fixture's opener is a
    // second one, so the program's is the one to count.
    m_opener.reset();
    // Fetched before the post, so the shared opener exists when the notice goes out.
    ExportWindowOpener &opener = ExportWindowOpener::shared();
    platform::NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("exportProjectNotification"), QVariant::fromValue(m_second));
    ASSERT_TRUE(opener.exportProjectWindow());
    EXPECT_EQ(opener.exportProjectWindow()->videoData(), m_second);
    EXPECT_EQ(shownWindows(), 1);

    // The title bar's button carries no project of its own; it exports whatever the shared store
    // has as current.
    OVQuibletManager::defaultManager().setCurrentVideo(m_first);
    TitleBarView bar;
    QTest::mouseClick(bar.exportBtn(), Qt::LeftButton);
    EXPECT_EQ(opener.exportProjectWindow()->videoData(), m_first);
    // Still 1, because the window for the first project replaced the one for the second.
    EXPECT_EQ(shownWindows(), 1);
    // The shared opener outlives this fixture, so its window is closed here; the teardown would
    // not reach it.
    opener.exportProjectWindow()->window()->close();
    // The shared store must let go of the project before the temporary folder disappears with the
    // fixture.
    OVQuibletManager::defaultManager().setCurrentVideo(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownWindows(), 0);
}

} // namespace
