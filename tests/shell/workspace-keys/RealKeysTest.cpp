// The workspace's keys as real X key events from xdotool (the X test
// extension, to the focused window): Space starts and stops playback,
// Ctrl+L toggles My Media. Runs alone, since X key events go to whichever
// window has the focus.

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/ToolMenuView.h"
#include "app/shell/workspace/MainWindowView.h"
#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundEngine.h"
#include "app/timeline/view/TimeLineMaskView.h"
#include "app/timeline/view/TimeLineView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ShortcutEvent.h"
#include "tests/shell/widgets/WidgetTestSupport.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Hosts the workspace in a plain top-level widget with a saved project open, without the main
// window and its menus, so a key press reaches the workspace with no menu shortcut in between.
class RealKeys : public testing::Test {
protected:
    void SetUp() override
    {
        auto &defaults = platform::UserDefaults::standard();
        defaults.setObject(QStringLiteral("GuideView"), 1);
        defaults.removeObjectForKey(QStringLiteral("lastOpenProject"));
        const QString projects = OVQuibletManager::projectsDirectory();
        // Left-over projects are removed before the store is created, so "Clip" is the one it can
        // open.
        QDir(projects).removeRecursively();
        QDir().mkpath(projects + QStringLiteral("/Clip"));
        auto project = std::make_shared<VideoDataManager>(projects + QStringLiteral("/Clip"));
        project->setVideoSize(QSizeF(1920, 1080));
        project->setVideoCreatSizeType(3);
        project->setNeedSave(true);
        ASSERT_TRUE(project->save());
        m_store = std::make_unique<OVQuibletManager>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1600, 960);
        // The parent widget owns the workspace. This raw pointer is valid until the window is
        // reset and must not be used after that.
        m_workspace = new MainWindowView(m_window.get(), m_store.get(), &m_engine);
        m_workspace->setGeometry(m_window->rect());
        shelltest::showAndWait(m_window.get());
        m_window->activateWindow();
        (void)QTest::qWaitForWindowActive(m_window.get());
        // The workspace opens its project through the event loop, and playback needs one, so the
        // setup waits for it before a test may send keys.
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_workspace->currentVideo() != nullptr; }, 4000));
        platform::NotificationCenter::defaultCenter().addObserver(
            this, platform::ShortcutEvent::kNotification, [this](const platform::Notification &note) {
                // The event is copied out of the notification, so it stays readable after the post
                // has ended.
                m_posts.push_back(note.object.value<platform::ShortcutEvent>());
            });
    }
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        // The window takes the workspace with it, and the workspace was given the store and the
        // engine as raw pointers, so both must still exist at this point.
        m_window.reset();
        m_store.reset();
        // This flag lives in a shared object that outlasts the fixture, so a test that stops in
        // mid-playback would otherwise leave it set.
        GeneralModel::shared().setIsVideoPlaying(false);
    }
    // A clip of 10 s at speed 1 selected in the open project.
    std::shared_ptr<OVVideoSource> selectClip()
    {
        auto clip = OVVideoSource::init();
        clip->setDuration(10);
        clip->setSpeed(1);
        const auto project = m_store->currentVideo();
        project->addSource(clip);
        // The clip joins the project before it becomes the current source, so the selection refers
        // to something the project already contains.
        project->setCurrentSource(clip);
        return clip;
    }
    // A key released in the window, as the display delivers it.
    void release(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // Sent to the native window's QWindow and not to a widget, so Qt chooses the receiver by
        // focus, as it does for a real key.
        QTest::keyRelease(m_window->windowHandle(), key, modifiers);
        QCoreApplication::processEvents();
    }

    SoundEngine m_engine{std::make_unique<NullSoundOutput>(), SoundEngine::Pumping::OwnThread};
    std::unique_ptr<OVQuibletManager> m_store;
    std::unique_ptr<QWidget> m_window;
    MainWindowView *m_workspace = nullptr;
    std::vector<platform::ShortcutEvent> m_posts;
};

TEST_F(RealKeys, SpaceAndCtrlL)
{
    // Real key events through the X test extension to the focused window.
    const QString window = QString::number(m_window->winId());
    // The --sync option makes xdotool wait until the focus has really moved. Without it the first
    // key could go to another window.
    ASSERT_TRUE(quiblet::test::runTool(QStringLiteral("xdotool"), {"windowfocus", "--sync", window}).ok());
    const auto key = [](const QString &keys) {
        return quiblet::test::runTool(QStringLiteral("xdotool"), {"key", keys}).ok();
    };
    ASSERT_TRUE(key(QStringLiteral("space")));
    // The tool returns before the application has handled the key, so each effect is awaited and
    // not read at once.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_workspace->isPlaying(); }, 3000));
    ASSERT_TRUE(key(QStringLiteral("space")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_workspace->isPlaying(); }, 3000));
    // The starting state is read and not assumed, so the check holds whether the library begins
    // shown or hidden.
    const bool libraryShown = !m_workspace->libraryBgView()->isHidden();
    // Ctrl held while L goes down and up, as a hand does it.
    const auto tool = [](const QStringList &arguments) {
        return quiblet::test::runTool(QStringLiteral("xdotool"), arguments).ok();
    };
    ASSERT_TRUE(tool({"keydown", "ctrl"}));
    // Leaves time for the Ctrl press to be handled on its own before L arrives.
    QTest::qWait(100);
    ASSERT_TRUE(key(QStringLiteral("l")));
    QTest::qWait(200);
    // Ctrl must be released explicitly, because keydown leaves it pressed on the display for
    // whatever comes next.
    ASSERT_TRUE(tool({"keyup", "ctrl"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_workspace->libraryBgView()->isHidden() != libraryShown; }, 3000));
    QTest::qWait(200);
    // Looks again after a pause, since the wait above ends at the first change. A second toggle,
    // for instance one caused by releasing a key, would have put the library back by now.
    EXPECT_EQ(!m_workspace->libraryBgView()->isHidden(), !libraryShown);
}

} // namespace
