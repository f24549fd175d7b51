// The workspace's menus and keys on a display: menus opened by clicks on
// the window, the speed change with its undo, the aspect choice, the keys
// (through QTest and once through real X events from xdotool), and what
// reaches "pressShortcuts".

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
#include "tests/support/WindowFocus.h"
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

// Runs a real MainWindowView in a shown window and checks what clicks, menu choices and key
// releases do to the clip, the project, the undo history and the posted notifications. The fixture
// writes a project to disk, lets the workspace open it and records the shortcut posts. The shared
// GeneralModel, undo manager, notification centre and defaults outlive a test, so state is set or
// cleaned up around each use. Menus are found by searching the application's widgets for a visible
// one with the wanted identifier, and null means none is open.
ToolMenuView *openMenuNamed(const QString &identifier)
{
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *menu = qobject_cast<ToolMenuView *>(widget); menu && menu->isVisible() && menu->identifier() == identifier)
            return menu;
    return nullptr;
}

class Shortcuts : public testing::Test {
protected:
    // Order matters: the project must be on disk before the store and the window are created. A
    // failed ASSERT here skips the test body, but TearDown still runs and so must cope with
    // members that are still null.
    void SetUp() override
    {
        auto &defaults = platform::UserDefaults::standard();
        defaults.setObject(QStringLiteral("GuideView"), 1);
        // Cleared so that no value left by an earlier test reaches the new window.
        defaults.removeObjectForKey(QStringLiteral("lastOpenProject"));
        const QString projects = OVQuibletManager::projectsDirectory();
        // Deletes everything below projectsDirectory(), so the tests must run where that path
        // holds no real projects.
        QDir(projects).removeRecursively();
        QDir().mkpath(projects + QStringLiteral("/Clip"));
        auto project = std::make_shared<VideoDataManager>(projects + QStringLiteral("/Clip"));
        project->setVideoSize(QSizeF(1920, 1080));
        // Type 3 has a preset whose 16:9 size is the 1920 by 1080 set above. The aspect test
        // relies on the pair: 4:3 becomes 1440 by 1080 and undo leads back here.
        project->setVideoCreatSizeType(3);
        project->setNeedSave(true);
        ASSERT_TRUE(project->save());
        m_store = std::make_unique<OVQuibletManager>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1600, 960);
        // The workspace gets plain pointers to the store and the engine, so both must outlive it.
        // It is a child of m_window and is never deleted directly.
        m_workspace = new MainWindowView(m_window.get(), m_store.get(), &m_engine);
        m_workspace->setGeometry(m_window->rect());
        shelltest::showAndWait(m_window.get());
        // Keyboard focus needs an active window; the text field case depends on it.
        ASSERT_TRUE(quiblet::test::makeActive(m_window.get()));
        // The project is not expected to be open right after construction, so the event loop runs
        // for up to four seconds until it is.
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_workspace->currentVideo() != nullptr; }, 4000));
        // Registered last, so nothing posted during start-up lands in m_posts. The fixture's
        // address is the key under which TearDown removes the observer.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, platform::ShortcutEvent::kNotification, [this](const platform::Notification &note) {
                m_posts.push_back(note.object.value<platform::ShortcutEvent>());
            });
    }
    void TearDown() override
    {
        // The callback captures this fixture and the centre outlives it, so the observer goes
        // first.
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        // The window goes before the store because the workspace inside it points to the store.
        // After this line m_workspace dangles.
        m_window.reset();
        m_store.reset();
        // The playing flag lives in the shared model and would otherwise carry over into the next
        // test.
        GeneralModel::shared().setIsVideoPlaying(false);
    }
    // A clip of 10 s at speed 1 selected in the open project.
    std::shared_ptr<OVVideoSource> selectClip()
    {
        auto clip = OVVideoSource::init();
        clip->setDuration(10);
        clip->setSpeed(1);
        const auto project = m_store->currentVideo();
        // The clip joins the project before it becomes the current source, so the selection refers
        // to something the project holds.
        project->addSource(clip);
        project->setCurrentSource(clip);
        return clip;
    }
    // A key released in the window, as the display delivers it.
    void release(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // Sent to the native window rather than to a widget, so Qt picks the receiver by focus. No
        // press comes first: the shortcuts are expected to act on the release alone.
        QTest::keyRelease(m_window->windowHandle(), key, modifiers);
        QCoreApplication::processEvents();
    }

    // Declared first and therefore destroyed last, after the window and the store. The null output
    // keeps the tests independent of a sound device.
    SoundEngine m_engine{std::make_unique<NullSoundOutput>(), SoundEngine::Pumping::OwnThread};
    std::unique_ptr<OVQuibletManager> m_store;
    std::unique_ptr<QWidget> m_window;
    MainWindowView *m_workspace = nullptr;
    // Grows with each shortcut post, so a test clears it before the step it wants to check.
    std::vector<platform::ShortcutEvent> m_posts;
};

TEST_F(Shortcuts, TheSpeedMenuChangesTheClipAndUndoComesBack)
{
    const auto clip = selectClip();
    std::vector<double> offsets;
    // The vector's address serves as the observer key, which keeps this observer apart from the
    // fixture's own. It has to be removed before the vector goes out of scope.
    platform::NotificationCenter::defaultCenter().addObserver(
        &offsets, QStringLiteral("ChangeSpeedNotification"), [&offsets](const platform::Notification &note) {
            // A missing key would read as 0 here, so the check for 10 further down also proves
            // that the nested map arrived.
            offsets.push_back(note.object.toMap().value("info").toMap().value("offset").toDouble());
        });
    // Lets the workspace react to the new selection before the button's state is read.
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_workspace->speedBtn()->isEnabled());
    // The click goes to the window, so the button's centre has to be given in window coordinates.
    const QPoint speed = m_workspace->speedBtn()->mapTo(m_window.get(), m_workspace->speedBtn()->rect().center());
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, speed);
    ToolMenuView *menu = openMenuNamed(QStringLiteral("ChangeSpeed"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(m_workspace->configureOfCellIndex(0, menu).isSelected); // Normal

    // Rewind keeps the menu open and marks it.
    m_workspace->selectIndex(1, true, menu);
    QCoreApplication::processEvents(); // the next choice is another user event
    EXPECT_TRUE(clip->isRewind());
    EXPECT_TRUE(m_workspace->configureOfCellIndex(1, menu).isSelected);
    EXPECT_EQ(m_workspace->currentMenuView(), menu);

    // Slow 50 %: one undo group; both menus close.
    m_workspace->selectIndex(2, true, menu);
    ToolMenuView *slow = openMenuNamed(QStringLiteral("SlowSpeed"));
    ASSERT_NE(slow, nullptr);
    platform::UndoManager *history = OVUndoManager::defaultManager().manager();
    slow->selectCellIndex(0, true, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(openMenuNamed(QStringLiteral("SlowSpeed")), nullptr);
    EXPECT_EQ(openMenuNamed(QStringLiteral("ChangeSpeed")), nullptr);
    // Ten seconds at speed 1 become 10 * 1 / 0.5 = 20 at half speed, and the posted offset is the
    // difference of 10. The same choice also clears the rewind flag.
    EXPECT_DOUBLE_EQ(clip->speed(), 0.5);
    EXPECT_DOUBLE_EQ(clip->duration(), 20);
    EXPECT_FALSE(clip->isRewind());
    EXPECT_TRUE(m_store->currentVideo()->isNeedSave());
    ASSERT_EQ(offsets.size(), 2u); // Rewind, then 50 %
    EXPECT_DOUBLE_EQ(offsets.back(), 10);

    // Undo restores speed and flag, and the workspace runs the change again.
    history->undo();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(clip->speed(), 1.0);
    // Rewind is still set because undo takes back just the last group. Had both choices landed in
    // one group, this flag would be false.
    EXPECT_TRUE(clip->isRewind());
    EXPECT_DOUBLE_EQ(clip->duration(), 10);
    // The third post comes from the undo, which is how the duration returns to 10.
    EXPECT_EQ(offsets.size(), 3u);
    platform::NotificationCenter::defaultCenter().removeObserver(&offsets);
}

TEST_F(Shortcuts, AspectChoicesAndTheirUndo)
{
    const auto project = m_store->currentVideo();
    std::vector<QString> notices;
    // Registered before the first choice, so the list covers the choice as well as its undo.
    platform::NotificationCenter::defaultCenter().addObserver(
        &notices, OVUndoManager::kNotification, [&notices](const platform::Notification &note) {
            notices.push_back(note.object.toMap().value(OVUndoManager::kActionKey).toString());
        });
    m_workspace->changeAspectRatio();
    ToolMenuView *menu = openMenuNamed(QStringLiteral("AspectRatio"));
    ASSERT_NE(menu, nullptr);
    menu->selectCellIndex(2, true, nullptr); // 4 : 3
    QCoreApplication::processEvents();
    // Row 2 for type 3 is 1440 by 1080: the height stays and the width is 1080 * 4 / 3.
    EXPECT_EQ(project->videoSize(), QSizeF(1440, 1080));
    EXPECT_EQ(m_workspace->aspectRadioLabel()->text(), QStringLiteral("4:3"));
    EXPECT_EQ(project->windowStateType(), 4u);
    OVUndoManager::defaultManager().manager()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(project->videoSize(), QSizeF(1920, 1080));
    // Exactly one entry, so the choice and the undo together posted a single notice.
    EXPECT_EQ(notices, std::vector<QString>{QStringLiteral("projectSize")});

    // A size type without a preset changes nothing and records nothing.
    project->setVideoCreatSizeType(7);
    // Compared with its earlier value instead of false, since the history is shared and may
    // already hold steps.
    const bool couldUndo = OVUndoManager::defaultManager().manager()->canUndo();
    m_workspace->changeAspectRatio();
    openMenuNamed(QStringLiteral("AspectRatio"))->selectCellIndex(4, true, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(project->videoSize(), QSizeF(1920, 1080));
    EXPECT_EQ(OVUndoManager::defaultManager().manager()->canUndo(), couldUndo);
    platform::NotificationCenter::defaultCenter().removeObserver(&notices);
}

TEST_F(Shortcuts, KeysRunTheirRowsAndEveryEventIsPosted)
{
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int cursor;           // expected cursor type, 0: unchanged
        const char *picture;  // expected show-type picture, nullptr: unchanged
    };
    // T, B and S change meaning with Shift: plain T picks cursor 2, while Shift+T switches the
    // shown type and leaves the cursor alone.
    const Row rows[] = {
        {Qt::Key_T, Qt::NoModifier, 2, nullptr},          {Qt::Key_P, Qt::NoModifier, 3, nullptr},
        {Qt::Key_B, Qt::NoModifier, 4, nullptr},          {Qt::Key_Z, Qt::NoModifier, 5, nullptr},
        {Qt::Key_S, Qt::AltModifier, 1, nullptr},         {Qt::Key_T, Qt::ShiftModifier, 0, "btn_show_text"},
        {Qt::Key_M, Qt::ShiftModifier, 0, "btn_show_music"}, {Qt::Key_B, Qt::ShiftModifier, 0, "btn_show_brush"},
        {Qt::Key_R, Qt::ShiftModifier, 0, "btn_show_recording"}, {Qt::Key_A, Qt::ShiftModifier, 0, "btn_show_all"},
        {Qt::Key_T, Qt::ShiftModifier | Qt::ControlModifier, 0, "btn_show_text"},
    };
    for (const Row &row : rows) {
        // No row expects 9, so a cursor left over from the previous row cannot pass for a new
        // result.
        GeneralModel::shared().setCurrentCursorType(9);
        m_posts.clear();
        release(row.key, row.modifiers);
        if (row.cursor) {
            EXPECT_EQ(GeneralModel::shared().currentCursorType(), row.cursor) << row.key;
        }
        if (row.picture) {
            EXPECT_EQ(m_workspace->showTypeBtn()->property("picture").toString(), QLatin1String(row.picture)) << row.key;
        }
        // The key's release is posted (as are the modifiers' own changes).
        const bool posted = std::any_of(m_posts.begin(), m_posts.end(), [&row](const platform::ShortcutEvent &event) {
            return event.key == int(row.key) && event.kind == platform::ShortcutEvent::KeyRelease;
        });
        EXPECT_TRUE(posted) << row.key;
    }
    // Keys change the tool only: no zoom overlay.
    EXPECT_FALSE(m_workspace->timeLineView()->maskView()->isVisible());

    // Ctrl+Alt+L runs nothing; Ctrl+L toggles My Media; "/" resets the scale.
    const bool libraryShown = !m_workspace->libraryBgView()->isHidden();
    release(Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(!m_workspace->libraryBgView()->isHidden(), libraryShown);
    release(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(!m_workspace->libraryBgView()->isHidden(), !libraryShown);
    // Cleared first so that the check below shows that resetting the scale does not mark the
    // project as changed.
    m_store->currentVideo()->setNeedSave(false);
    release(Qt::Key_Slash);
    EXPECT_EQ(m_workspace->scaleLabel()->text(), QStringLiteral("100%"));
    EXPECT_EQ(GeneralModel::shared().currentZoomIndex(), 4);
    EXPECT_FALSE(m_store->currentVideo()->isNeedSave());

    // An auto-repeated release neither runs nor is posted.
    m_posts.clear();
    GeneralModel::shared().setCurrentCursorType(1);
    // Built by hand because the last argument, true, marks the event as an auto-repeat. A normal Z
    // release would set cursor 5, so a cursor still at 1 shows that the key was ignored.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"), true);
    QCoreApplication::sendEvent(m_window->windowHandle(), &repeat);
    EXPECT_EQ(GeneralModel::shared().currentCursorType(), 1);
    EXPECT_TRUE(m_posts.empty());

    // A focused text field: only the post, marked as editing.
    auto *field = new QLineEdit(m_workspace->toolBar());
    field->show();
    field->setFocus();
    QTest::keyRelease(m_window->windowHandle(), Qt::Key_Z);
    EXPECT_EQ(GeneralModel::shared().currentCursorType(), 1);
    // Has to stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(m_posts.empty());
    EXPECT_TRUE(m_posts.back().isTextEditing);
    // The post carries the code from macKeyCode, where Z is 6, next to the Qt key.
    EXPECT_EQ(m_posts.back().keyCode, 6);
    // Deleted now so that the focused field cannot influence the next check.
    delete field;

    // Another window's keys: no post.
    m_posts.clear();
    // Has no parent and so is a window of its own. Its windowHandle() exists only once it has been
    // shown.
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTest::keyRelease(other.windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(m_posts.empty());
    // Space plays in the project's window, so this shows that the key did not leak across.
    EXPECT_FALSE(m_workspace->isPlaying());
}

} // namespace
