// The title bar as the user meets it: the panel toggles in pairs, the
// buttons while the project is busy or plays, the cloud button and the
// pictures it shows.

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/titlebar/TitleBarView.h"
#include "app/shell/titlebar/TitleBarViewDelegate.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/shell/window/MaskView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "tests/shell/widgets/WidgetTestSupport.h"
#include "tests/shell/workspace/RecordingLinks.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// These tests drive a real TitleBarView in a shown window and judge it by what it leaves behind:
// button states, delegate calls, the model's annotation type and posted notifications. The fixture
// opens a project from a temporary folder before it builds the bar, and the delegate writes each
// call down as text in the order it came, so a test can compare the whole list and an extra call
// fails it too. The model, the notification center and the undo history are shared by the whole
// process, so whatever a test puts there has to be taken out again at its end.
class RecordingDelegate : public TitleBarViewDelegate {
public:
    void fileListActionIsShow(bool show, TitleBarView *) override { record("fileList", show); }
    void sourceLibraryIsShow(bool show, TitleBarView *) override { record("sourceLibrary", show); }
    void panelLibraryIsShow(bool show, TitleBarView *) override { record("panelLibrary", show); }
    void propertyIsShow(bool show, TitleBarView *) override { record("property", show); }
    void importAction(TitleBarView *) override { calls << QStringLiteral("import"); }
    // The flag is written as a number, so record("fileList", true) gives "fileList:1" and a false
    // one "fileList:0", the form the expected lists use.
    void record(const char *what, bool show) { calls << QStringLiteral("%1:%2").arg(QLatin1String(what)).arg(show); }
    QStringList calls;
};

class TitleBar : public testing::Test {
protected:
    // The project is opened before the bar is built, so the bar has a name to show from the start.
    // The delegate is set before the window is shown, and the observer comes last.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_project = makeProject(QStringLiteral("First"));
        open(m_project);
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, TitleBarView::kHeight);
        m_bar = new TitleBarView(m_window.get());
        m_bar->setGeometry(0, 0, 1280, TitleBarView::kHeight);
        m_bar->setDelegate(&m_delegate);
        // The tests click through the window handle and check visibility, and both need a window
        // that is really on the display.
        shelltest::showAndWait(m_window.get());
        auto &center = platform::NotificationCenter::defaultCenter();
        // The callback uses the fixture, and the fixture's address is the key under which TearDown
        // removes it.
        center.addObserver(this, GeneralModel::kOpenAnnotationTypeChangeNotification,
                           [this](const platform::Notification &) { ++m_typePosts; });
    }
    // This runs even when an ASSERT in SetUp or in the test stopped early, so each step must cope
    // with what was never made. The observer goes first, then the window with its bar, then the
    // busy marks and the open project.
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        m_window.reset();
        // A test that stopped halfway may leave a project marked busy, which would disable the
        // next test's buttons. The second project exists only in the test that makes one, hence
        // the null check.
        for (const auto &project : {m_project, m_other})
            if (project) GeneralModel::shared().removeProcessProject(project.get());
        open(nullptr);
    }

    // Each project gets its own subfolder of the temporary folder, named after it, so two names
    // never share files.
    std::shared_ptr<VideoDataManager> makeProject(const QString &name)
    {
        QDir().mkpath(m_folder.filePath(name));
        auto project = std::make_shared<VideoDataManager>(m_folder.filePath(name));
        project->setProjectName(name);
        return project;
    }
    // The manager and the model each keep their own idea of the open project, so both are set
    // together. A null project closes it in both.
    static void open(const std::shared_ptr<VideoDataManager> &project)
    {
        OVQuibletManager::defaultManager().setCurrentVideo(project);
        GeneralModel::shared().setOpenProject(project ? project->projectContext() : nullptr);
    }
    // The enabled state of every button, project list first.
    std::vector<bool> enabledButtons() const
    {
        std::vector<bool> states;
        // The buttons come as two pointer types, and a braced list needs one, hence the casts. The
        // order matters to callers: index 0 is the project list and index 8 is the export button.
        for (QAbstractButton *button :
             {static_cast<QAbstractButton *>(m_bar->fileListBtn()), static_cast<QAbstractButton *>(m_bar->libraryBtn()),
              m_bar->importBtn(), m_bar->orvoCloudBtn(), m_bar->undoBtn(), m_bar->redoBtn(),
              static_cast<QAbstractButton *>(m_bar->panelBtn()), static_cast<QAbstractButton *>(m_bar->propertyBtn()),
              m_bar->exportBtn()})
            states.push_back(button->isEnabled());
        return states;
    }

    // Declared first and so destroyed last, after the projects that live in it.
    QTemporaryDir m_folder;
    std::shared_ptr<VideoDataManager> m_project;
    std::shared_ptr<VideoDataManager> m_other;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child; it dangles once TearDown has reset the window.
    TitleBarView *m_bar = nullptr;
    RecordingDelegate m_delegate;
    int m_typePosts = 0;
};

TEST_F(TitleBar, EachToggleFromEachStateOfItsPair)
{
    // Pairs are (project list, My Media) and (toolbox, properties); a row
    // starts from the pair's states, clicks one button and expects the
    // pair's states, whether "Hidden" was set and posted, and the one
    // delegate call.
    struct Row {
        const char *name;
        bool right;          // the toolbox pair
        bool first, second;  // states before
        bool clickFirst;
        bool expectFirst, expectSecond;
        bool hidden;
        const char *call;
    };
    // The left pair never sets "Hidden", not even when both its buttons end up off. The right pair
    // sets it only when both end up off, so going from properties to the toolbox keeps "Text".
    const Row rows[] = {
        {"project list on from none", false, false, false, true, true, false, false, "fileList:1"},
        {"project list off", false, true, false, true, false, false, false, "fileList:0"},
        {"project list on over My Media", false, false, true, true, true, false, false, "fileList:1"},
        {"My Media on from none", false, false, false, false, false, true, false, "sourceLibrary:1"},
        {"My Media on over the project list", false, true, false, false, false, true, false, "sourceLibrary:1"},
        {"My Media off", false, false, true, false, false, false, false, "sourceLibrary:0"},
        {"toolbox on from none", true, false, false, true, true, false, false, "panelLibrary:1"},
        {"toolbox off", true, true, false, true, false, false, true, "panelLibrary:0"},
        {"toolbox on over properties", true, false, true, true, true, false, false, "panelLibrary:1"},
        {"properties on from none", true, false, false, false, false, true, false, "property:1"},
        {"properties on over the toolbox", true, true, false, false, false, true, false, "property:1"},
        {"properties off", true, false, true, false, false, false, true, "property:0"},
    };
    for (const Row &row : rows) {
        StatusButton *first = row.right ? m_bar->panelBtn() : m_bar->fileListBtn();
        StatusButton *second = row.right ? m_bar->propertyBtn() : m_bar->libraryBtn();
        // Each row sets its own starting states, so rows do not depend on the order they run in.
        // The recorded calls are cleared afterwards, so only the click's effects are counted.
        first->setIsSelected(row.first);
        second->setIsSelected(row.second);
        // An earlier row may have left "Hidden" behind. The type is reset before the counter is
        // zeroed, so a post caused by the reset is not taken for one caused by the click.
        GeneralModel::shared().setOpenAnnotationType(QStringLiteral("Text"));
        m_delegate.calls.clear();
        m_typePosts = 0;

        QTest::mouseClick(row.clickFirst ? first : second, Qt::LeftButton);

        EXPECT_EQ(first->isSelected(), row.expectFirst) << row.name;
        EXPECT_EQ(second->isSelected(), row.expectSecond) << row.name;
        EXPECT_EQ(GeneralModel::shared().openAnnotationType(), row.hidden ? QStringLiteral("Hidden") : QStringLiteral("Text"))
            << row.name;
        EXPECT_EQ(m_typePosts, row.hidden ? 1 : 0) << row.name;
        // Comparing the whole list shows that the partner being switched off makes no delegate
        // call of its own: "toolbox on over properties" reports "panelLibrary:1" and no
        // "property:0".
        EXPECT_EQ(m_delegate.calls, QStringList{QString::fromLatin1(row.call)}) << row.name;
    }
}

TEST_F(TitleBar, OpenPropertyPanelTogglesLikeAClick)
{
    // Starting with the toolbox on shows that the notification also switches the partner off, as a
    // click on the property button would.
    m_bar->panelBtn()->setIsSelected(true);
    auto &center = platform::NotificationCenter::defaultCenter();
    center.postNotification(TitleBarView::kOpenPropertyPanelNotification);
    EXPECT_TRUE(m_bar->propertyBtn()->isSelected());
    EXPECT_FALSE(m_bar->panelBtn()->isSelected());
    // The same notification, again without a value, now closes the panel: its effect depends on
    // the button's current state. Both pair buttons are then off, which is what sets "Hidden".
    center.postNotification(TitleBarView::kOpenPropertyPanelNotification);
    EXPECT_FALSE(m_bar->propertyBtn()->isSelected());
    EXPECT_EQ(GeneralModel::shared().openAnnotationType(), QStringLiteral("Hidden"));
    EXPECT_EQ(m_delegate.calls, (QStringList{QStringLiteral("property:1"), QStringLiteral("property:0")}));
}

TEST_F(TitleBar, ABusyProjectLeavesOnlyTheProjectListOnUntilTheBusySetChanges)
{
    // Nine is the number of buttons enabledButtons() returns; a button added there needs both
    // vectors made longer.
    const std::vector<bool> allOn(9, true);
    std::vector<bool> onlyList(9, false);
    onlyList[0] = true;
    EXPECT_EQ(enabledButtons(), allOn);

    GeneralModel::shared().addProcessProject(m_project.get());
    EXPECT_EQ(enabledButtons(), onlyList);
    shelltest::saveShot(m_bar, QStringLiteral("titlebar-busy"));

    // Another project opens while the first is still busy: the buttons stay
    // as they are until the busy set changes.
    m_other = makeProject(QStringLiteral("Second"));
    open(m_other);
    EXPECT_EQ(enabledButtons(), onlyList);
    EXPECT_EQ(m_bar->nameLabel()->text(), QStringLiteral("Second"));

    // The project removed here is no longer the open one, yet all nine buttons come back, the
    // project list having been on throughout.
    GeneralModel::shared().removeProcessProject(m_project.get());
    EXPECT_EQ(enabledButtons(), allOn);
}

TEST_F(TitleBar, WhilePlayingAClickOnUndoReachesNothing)
{
    int undone = 0;
    // Only the address of this local matters: it is the key the undo step is registered under and
    // later removed by.
    const int marker = 0;
    platform::UndoManager *history = OVUndoManager::defaultManager().manager();
    history->registerUndo(&marker, [&undone] { ++undone; });
    QCoreApplication::processEvents();
    // Without a step to undo the click could not change the count, and the zero expected below
    // would prove nothing.
    ASSERT_TRUE(history->canUndo());

    // Clicks go to the window and not to the button, because QTest hands a click on a widget
    // straight to that widget, past anything lying over it. Through the window the mask gets its
    // chance to take it.
    QWindow *window = m_window->windowHandle();
    const QPoint overUndo = m_bar->undoBtn()->mapTo(m_window.get(), m_bar->undoBtn()->rect().center());
    auto &center = platform::NotificationCenter::defaultCenter();
    center.postNotification(TitleBarView::kProjectPlayStatesNotification, true);
    EXPECT_TRUE(m_bar->maskView()->isVisible());
    shelltest::saveShot(m_bar, QStringLiteral("titlebar-playing"));
    QTest::mouseClick(window, Qt::LeftButton, {}, overUndo);
    QCoreApplication::processEvents();
    EXPECT_EQ(undone, 0);

    // A notice without its flag ends the mask as a false one does.
    center.postNotification(TitleBarView::kProjectPlayStatesNotification);
    EXPECT_FALSE(m_bar->maskView()->isVisible());
    // The same point now undoes once, which proves that it does lie over the undo button and that
    // the mask was what stopped the first click.
    QTest::mouseClick(window, Qt::LeftButton, {}, overUndo);
    QCoreApplication::processEvents();
    EXPECT_EQ(undone, 1);
    // The history outlives this test while the step refers to its locals, so nothing registered
    // under the marker may stay behind.
    history->removeAllActions(&marker);
}

TEST_F(TitleBar, TheMaskTakesEveryMouseEventAndFollowsItsParent)
{
    QWidget parent;
    parent.resize(200, 100);
    // Made before the mask, so the mask is stacked above it and lies between it and the mouse.
    auto *below = new QWidget(&parent);
    below->setGeometry(parent.rect());
    int reached = 0;
    // Counts mouse, wheel and context menu events and lets them through, so watching changes
    // nothing. It sits on the sibling below, which would get events that fall through the mask,
    // and on the parent, to which Qt passes events the mask leaves unaccepted.
    struct Counter : QObject {
        int *count;
        explicit Counter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::ContextMenu: ++*count; break;
            default: break;
            }
            return false;
        }
    } counter(&reached);
    below->installEventFilter(&counter);
    parent.installEventFilter(&counter);
    auto *mask = new MaskView(&parent);
    shelltest::showAndWait(&parent);
    QWindow *window = parent.windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(50, 50));
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(60, 50));
    QTest::mouseMove(window, QPoint(70, 60));
    shelltest::wheelAt(mask, QPoint(50, 50), QPoint(0, 120));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(50, 50), parent.mapToGlobal(QPoint(50, 50)));
    // Sent straight to the mask, since a right click does not bring a context menu event on every
    // platform. Qt would still offer it to the parent if the mask did not accept it.
    QCoreApplication::sendEvent(mask, &menu);
    QCoreApplication::processEvents();
    EXPECT_EQ(reached, 0);

    parent.resize(300, 140);
    QCoreApplication::processEvents();
    EXPECT_EQ(mask->geometry(), QRect(0, 0, 300, 140));
    const QImage shot = parent.grab().toImage();
    // The middle of the enlarged parent shows the plain window colour, so the mask covers the area
    // without painting on it.
    EXPECT_EQ(shot.pixelColor(150, 70), parent.palette().color(QPalette::Window));
}

TEST_F(TitleBar, CloudImportNameAndPictures)
{
    RecordingMemberWindow member;
    QStringList events;
    // The tracker is shared by the process and writes into a local list, so it is taken away right
    // after the one click it is meant to hear.
    GeneralModel::setTrackers(
        [&events](const QString &category, const QString &action, const QString &label, const QVariant &) {
            events << category + QLatin1Char('/') + action + QLatin1Char('/') + label;
        },
        nullptr);
    QTest::mouseClick(m_bar->orvoCloudBtn(), Qt::LeftButton);
    GeneralModel::setTrackers(nullptr, nullptr);
    EXPECT_EQ(events, QStringList{QStringLiteral("Member/BtnClick/Member_BtnClick_TopmenuOrvoCloud_gav3")});
    EXPECT_EQ(member.calls, QStringList{QStringLiteral("showMemberWindow")});

    QTest::mouseClick(m_bar->importBtn(), Qt::LeftButton);
    // The list holds nothing but "import", so the cloud click before it did not go through the
    // delegate.
    EXPECT_EQ(m_delegate.calls, QStringList{QStringLiteral("import")});

    EXPECT_EQ(m_bar->nameLabel()->text(), QStringLiteral("First"));
    m_project->setProjectName(QStringLiteral("Renamed"));
    // The label is compared after this call, which makes the bar take up the project's new name.
    m_bar->modifyProjectName();
    EXPECT_EQ(m_bar->nameLabel()->text(), QStringLiteral("Renamed"));

    for (const QString &name : TitleBarView::pictureNames())
        EXPECT_FALSE(shell::InterfaceImage::named(name).isNull()) << name.toStdString();
    // Tooltips and accessible names of every button, and none takes focus.
    const QStringList tips{QStringLiteral("All Projects"),      QStringLiteral("My Media"), QStringLiteral("Import Materials"),
                           QStringLiteral("Files on Orvo Cloud"), QStringLiteral("Undo"),     QStringLiteral("Redo"),
                           QStringLiteral("Toolbox"),           QStringLiteral("Property"), QStringLiteral("Export")};
    const QList<QAbstractButton *> buttons{m_bar->fileListBtn(), m_bar->libraryBtn(), m_bar->importBtn(),
                                           m_bar->orvoCloudBtn(), m_bar->undoBtn(),  m_bar->redoBtn(),
                                           m_bar->panelBtn(),    m_bar->propertyBtn(), m_bar->exportBtn()};
    // Tips and buttons are matched by index, so the two lists must keep the same order.
    for (int i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->toolTip(), tips[i]);
        EXPECT_EQ(buttons[i]->accessibleName(), tips[i]);
        EXPECT_EQ(buttons[i]->focusPolicy(), Qt::NoFocus) << tips[i].toStdString();
    }
    EXPECT_EQ(m_bar->fileListBtn()->objectName(), QStringLiteral("OpenFileList"));
    shelltest::saveShot(m_bar, QStringLiteral("titlebar-idle"));
}

} // namespace
