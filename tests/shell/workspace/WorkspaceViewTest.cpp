// The workspace on a display with null audio: the saved panels, binding a
// project, playing a 10 s picture project with its notices, the pointer
// gate while playing, recording and busy, the sign-out hook and the tour.

#include "app/library/media/SourceLibraryView.h"
#include "app/library/record/OVAudioRecorder.h"
#include "app/library/toolbox/PanelLibraryView.h"
#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/preview/PlayPreviewView.h"
#include "app/shell/titlebar/TitleBarView.h"
#include "app/shell/tour/GuideView.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/shell/workspace/MainWindowView.h"
#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundEngine.h"
#include "app/timeline/inspector/PropertiesView.h"
#include "app/timeline/view/TimeLineView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/shell/widgets/WidgetTestSupport.h"
#include "tests/shell/workspace/RecordingLinks.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace {

// A project list of its own: one button.
class RecordingProjectList : public shell::ProjectListLink {
public:
    // The link stays installed for exactly as long as this object lives, so a test declares the
    // list before open(). The button made below belongs to its parent and counts into this object,
    // so clicks have to come while the list is still in scope.
    RecordingProjectList() { install(this); }
    ~RecordingProjectList() override { install(nullptr); }
    QWidget *makeProjectList(QWidget *parent) override
    {
        auto *list = new QPushButton(QStringLiteral("projects"), parent);
        QObject::connect(list, &QPushButton::clicked, [this] { ++clicks; });
        return list;
    }
    void reloadProjectList(QWidget *) override { ++reloads; }
    int clicks = 0;
    int reloads = 0;
};

// Counts the presses that reach a widget.
class PressCounter : public QObject {
public:
    int presses = 0;
    // Returning false passes the event on, so counting changes nothing for the widget. A count of
    // 0 after a click means the press was stopped before it got to this filter.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) ++presses;
        return false;
    }
};

// Each test starts from one saved project, Ten, and from known defaults. The window is not opened
// in SetUp, because several tests first change the defaults or install a link that the workspace
// has to find when it is built.
class Workspace : public testing::Test {
protected:
    void SetUp() override
    {
        // The defaults are shared by the whole process, so what one test saved would shape the
        // next one's window. GuideView is set to 1 to keep the tour away, since it would take the
        // clicks meant for the workspace; the tour test removes the key again.
        auto &defaults = platform::UserDefaults::standard();
        defaults.removeObjectForKey(QStringLiteral("PanelParameter"));
        defaults.setObject(QStringLiteral("GuideView"), 1);
        defaults.removeObjectForKey(QStringLiteral("lastOpenProject"));
        const QString projects = OVQuibletManager::projectsDirectory();
        // Old projects go first, so that Ten is the one the store finds and currentVideo() can be
        // used without a search.
        QDir(projects).removeRecursively();
        QDir().mkpath(projects + QStringLiteral("/Ten"));
        auto project = std::make_shared<VideoDataManager>(projects + QStringLiteral("/Ten"));
        QImage picture(320, 180, QImage::Format_RGB32);
        picture.fill(QColor(30, 120, 200));
        // A failed ASSERT here skips the test body but still runs TearDown, with m_store not yet
        // created. That is why TearDown checks the store before using it.
        ASSERT_TRUE(picture.save(projects + QStringLiteral("/Ten/picture.png")));
        auto clip = OVImageSource::initWithFilePath(projects + QStringLiteral("/Ten/picture.png"));
        clip->setImageType(OVImageSource::ImageTrack);
        clip->setDuration(10.0);
        project->addSource(clip);
        // 1920 x 1080 divides by 120 to 16 x 9, the ratio the binding test reads from the label.
        project->setVideoSize(QSizeF(1920, 1080));
        project->resetPlayDuration();
        project->setNeedSave(true);
        ASSERT_TRUE(project->save());
        // The store is made only after the project is on disk, and the line below needs it to have
        // a current project.
        m_store = std::make_unique<OVQuibletManager>();
        GeneralModel::shared().setOpenProject(m_store->currentVideo()->projectContext());
    }
    void TearDown() override
    {
        // The window goes first because its workspace was given plain pointers to the store and
        // the engine. The recorder and GeneralModel are shared by all tests, so their flags are
        // put back here even if a test stopped halfway, and the open project is cleared before the
        // store that supplied it is destroyed.
        m_window.reset();
        OVAudioRecorder::recorder().setRecording(false);
        GeneralModel::shared().setIsVideoPlaying(false);
        if (m_store) GeneralModel::shared().removeProcessProject(m_store->currentVideo().get());
        GeneralModel::shared().setOpenProject(nullptr);
        m_store.reset();
    }
    // The workspace under a title bar in a window, after its first binding.
    void open(bool waitForBinding = true)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1600, 1000);
        m_bar = new TitleBarView(m_window.get());
        m_bar->setGeometry(0, 0, 1600, TitleBarView::kHeight);
        m_workspace = new MainWindowView(m_window.get(), m_store.get(), &m_engine);
        // The bar takes the top kHeight pixels and the workspace the rest of the 1000, so the two
        // never overlap and a click at a mapped point meets the widget it was meant for.
        m_workspace->setGeometry(0, TitleBarView::kHeight, 1600, 1000 - TitleBarView::kHeight);
        m_workspace->setTitleBarView(m_bar);
        shelltest::showAndWait(m_window.get());
        // The project is bound some time after the window is shown, while events are running, so
        // currentVideo() can still be null here. Tests that look only at the panels pass false and
        // skip the wait of up to 4 s. A failed ASSERT leaves this helper, not the calling test.
        if (waitForBinding) {
            ASSERT_TRUE(QTest::qWaitFor([this] { return m_workspace->currentVideo() != nullptr; }, 4000));
        }
    }
    QVariantMap panelState() const
    {
        // A missing entry, or one that is not a map, reads as an empty map.
        return platform::UserDefaults::standard().objectForKey(QStringLiteral("PanelParameter")).toMap();
    }
    void clickAt(QWidget *widget)
    {
        // The click goes to the native window rather than straight to the widget, so Qt picks the
        // receiver from the position and whatever guards the workspace can step in. Sending it to
        // the widget itself would not show whether something on top takes it. Queued work is then
        // run before the caller checks the result.
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {},
                          widget->mapTo(m_window.get(), widget->rect().center()));
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the engine, declared first, outlives the store
    // and the window. It pumps on its own thread, so playing needs no help from the test, and the
    // null output needs no sound device.
    SoundEngine m_engine{std::make_unique<NullSoundOutput>(), SoundEngine::Pumping::OwnThread};
    std::unique_ptr<OVQuibletManager> m_store;
    std::unique_ptr<QWidget> m_window;
    // Both are children of m_window and are deleted with it. After m_window.reset() they must not
    // be used until open() sets them again.
    TitleBarView *m_bar = nullptr;
    MainWindowView *m_workspace = nullptr;
};

TEST_F(Workspace, TheSavedPanelsComeBackAndEachToggleSavesItsGroup)
{
    // First start: the toolbox and My Media.
    open(false);
    EXPECT_TRUE(m_workspace->panelLibView()->isVisible());
    EXPECT_TRUE(m_workspace->libraryBgView()->isVisible());
    EXPECT_FALSE(m_workspace->propertiesView()->isVisible());
    EXPECT_FALSE(m_workspace->fileListView()->isVisible());
    EXPECT_TRUE(m_bar->panelBtn()->isSelected());
    EXPECT_TRUE(m_bar->libraryBtn()->isSelected());
    // The layout is already stored before anything has been toggled.
    EXPECT_EQ(panelState(), (QVariantMap{{"panelLibView", "open"}, {"propertiesView", "close"},
                                         {"fileListView", "close"}, {"sourceLibraryView", "open"}}));

    struct Row {
        const char *name;
        std::function<void(MainWindowView *)> toggle;
        QVariantMap expected;
    };
    // The rows run in order on one window, so each expects what the row before it left. Toolbox
    // and properties share one place, project list and My Media the other: opening one closes its
    // partner and leaves the other pair alone. Closing brings no partner back, so after
    // "properties off" both panelLibView and propertiesView are closed.
    const Row rows[] = {
        {"properties", [](MainWindowView *w) { w->propertyIsShow(true); },
         {{"panelLibView", "close"}, {"propertiesView", "open"}, {"fileListView", "close"}, {"sourceLibraryView", "open"}}},
        {"project list", [](MainWindowView *w) { w->openFileListIsShow(true); },
         {{"panelLibView", "close"}, {"propertiesView", "open"}, {"fileListView", "open"}, {"sourceLibraryView", "close"}}},
        {"properties off", [](MainWindowView *w) { w->propertyIsShow(false); },
         {{"panelLibView", "close"}, {"propertiesView", "close"}, {"fileListView", "open"}, {"sourceLibraryView", "close"}}},
        {"toolbox", [](MainWindowView *w) { w->panelLibraryIsShow(true); },
         {{"panelLibView", "open"}, {"propertiesView", "close"}, {"fileListView", "open"}, {"sourceLibraryView", "close"}}},
        {"My Media", [](MainWindowView *w) { w->sourceLibraryIsShow(true); },
         {{"panelLibView", "open"}, {"propertiesView", "close"}, {"fileListView", "close"}, {"sourceLibraryView", "open"}}},
    };
    for (const Row &row : rows) {
        row.toggle(m_workspace);
        EXPECT_EQ(panelState(), row.expected) << row.name;
    }
    // Closing the toolbox hides its tool.
    m_workspace->panelLibraryIsShow(false);
    EXPECT_EQ(GeneralModel::shared().openAnnotationType(), QStringLiteral("Hidden"));
    EXPECT_FALSE(m_workspace->panelLibView()->isVisible());
}

TEST_F(Workspace, AStoredStateAndADamagedOneComeBackAsTheySay)
{
    auto &defaults = platform::UserDefaults::standard();
    // Only two of the four panels are stored. A panel missing from a stored map counts as closed,
    // so the toolbox stays hidden here, although it opens when the whole entry is missing.
    defaults.setObject(QStringLiteral("PanelParameter"),
                       QVariantMap{{"fileListView", "open"}, {"sourceLibraryView", "close"}});
    RecordingProjectList list;
    open(false);
    EXPECT_TRUE(m_workspace->fileListView()->isVisible());
    EXPECT_FALSE(m_workspace->libraryBgView()->isVisible());
    EXPECT_FALSE(m_workspace->panelLibView()->isVisible());
    EXPECT_EQ(panelState().value("sourceLibraryView"), QVariant("close"));
    // Bringing back an open project list also loads it, exactly once.
    EXPECT_EQ(list.reloads, 1);
    // The first window is gone before the entry is overwritten, so nothing it might still save can
    // replace the test value.
    m_window.reset();

    // A string where a map belongs reads as an empty map, and the workspace falls back to its
    // first-start panels.
    defaults.setObject(QStringLiteral("PanelParameter"), QStringLiteral("damaged"));
    open(false);
    EXPECT_TRUE(m_workspace->panelLibView()->isVisible());
    EXPECT_TRUE(m_workspace->libraryBgView()->isVisible());
}

TEST_F(Workspace, BindingShowsTheProjectAndSignOutForgetsSyncedVersions)
{
    // This has to exist before open(), because the workspace leaves its logBlock there while it is
    // being set up.
    RecordingMemberWindow member;
    open();
    const auto project = m_store->currentVideo();
    EXPECT_EQ(m_workspace->currentVideo(), project);
    EXPECT_EQ(m_workspace->previewPane()->videoDataManger(), project);
    EXPECT_TRUE(m_workspace->previewPane()->isVisible());
    EXPECT_EQ(m_workspace->panelLibView()->currentVideo(), project);
    EXPECT_EQ(m_workspace->propertiesView()->currentVideo(), project);
    EXPECT_EQ(m_workspace->aspectRadioLabel()->text(), QStringLiteral("16:9"));
    // One decimal and a percent sign: a scale of 0.5 reads "50.0%".
    EXPECT_EQ(m_workspace->scaleLabel()->text(), QString::asprintf("%0.1f%%", project->scale() * 100));
    shelltest::saveShot(m_window.get(), QStringLiteral("workspace"));

    ASSERT_TRUE(member.logBlock);
    for (const auto &listed : m_store->videoProjects()) listed->setSyncedVersion(QStringLiteral("7"));
    // The argument decides: 0 leaves the version alone, while 2 empties it for every project in
    // the store, not just the open one.
    member.logBlock(0);
    EXPECT_EQ(project->syncedVersion(), QStringLiteral("7"));
    member.logBlock(2);
    for (const auto &listed : m_store->videoProjects()) EXPECT_TRUE(listed->syncedVersion().isEmpty());
}

TEST_F(Workspace, PlayingPostsItsNoticesAndALaterPressStopsIt)
{
    open();
    QStringList notices;
    auto &center = platform::NotificationCenter::defaultCenter();
    // Both names go into one list, so the order between them can be checked too. A notice without
    // an object is kept as its bare name; one with an object gets its truth value added, so true
    // gives "ProjectPlayStates:1".
    for (const QString &name : {QStringLiteral("otherPlayNotification"), QStringLiteral("ProjectPlayStates")})
        center.addObserver(this, name, [&notices](const platform::Notification &note) {
            notices << note.name + (note.object.isValid() ? QStringLiteral(":%1").arg(note.object.toBool()) : QString());
        });
    PressCounter counter;
    m_workspace->toolBar()->installEventFilter(&counter);
    const auto project = m_store->currentVideo();

    QTest::mouseClick(m_workspace->playBtn(), Qt::LeftButton);
    EXPECT_TRUE(m_workspace->isPlaying());
    EXPECT_TRUE(GeneralModel::shared().isVideoPlaying());
    EXPECT_EQ(notices, (QStringList{QStringLiteral("otherPlayNotification"), QStringLiteral("ProjectPlayStates:1")}));
    // A press at once keeps playing.
    clickAt(m_workspace->toolBar());
    EXPECT_TRUE(m_workspace->isPlaying());
    // The project must have moved more than 0.5 s past the point where playing began before a
    // press counts as a stop. The picture lasts 10 s, so playing has not run out by itself when
    // that point is reached.
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->currentTime() - m_workspace->startPlayTime() > 0.5; }, 5000));
    clickAt(m_workspace->toolBar());
    EXPECT_FALSE(m_workspace->isPlaying());
    EXPECT_FALSE(GeneralModel::shared().isVideoPlaying());
    // Neither press got to the tool bar: the early one was dropped, and the later one was used up
    // by stopping.
    EXPECT_EQ(counter.presses, 0);
    EXPECT_EQ(notices.last(), QStringLiteral("ProjectPlayStates:0"));
    // The observer writes into the local notices list, so it has to go before the test returns.
    center.removeObserver(this);
    // Idle again: presses reach the tool bar.
    clickAt(m_workspace->toolBar());
    EXPECT_EQ(counter.presses, 1);
}

TEST_F(Workspace, RecordingLeavesOnlyTheRecordButtonAndABusyProjectOnlyTheList)
{
    RecordingProjectList list;
    open();
    auto *record = new QPushButton(QStringLiteral("record"), m_workspace->panelLibView());
    record->setGeometry(10, 10, 80, 30);
    record->show();
    int recordClicks = 0;
    QObject::connect(record, &QPushButton::clicked, [&recordClicks] { ++recordClicks; });
    // This tells the toolbox which widget is its record button, the one the gate lets through
    // while recording.
    m_workspace->panelLibView()->setRecordButton(record);
    // Only the flag is set; it is enough to put the gate into its recording state.
    OVAudioRecorder::recorder().setRecording(true);
    PressCounter counter;
    m_workspace->toolBar()->installEventFilter(&counter);

    m_workspace->play();
    ASSERT_TRUE(m_workspace->isPlaying());
    clickAt(record);
    clickAt(m_workspace->toolBar());
    EXPECT_EQ(recordClicks, 1);
    EXPECT_EQ(counter.presses, 0);
    EXPECT_TRUE(m_workspace->isPlaying());
    // Recording and playing both end here, so that in the next part only the busy project can hold
    // clicks back.
    OVAudioRecorder::recorder().setRecording(false);
    m_workspace->stop();

    // A busy project: only the project list takes clicks.
    m_workspace->openFileListIsShow(true);
    // A project is busy while its pointer is registered with GeneralModel, so the same pointer is
    // needed below to release it.
    GeneralModel::shared().addProcessProject(m_store->currentVideo().get());
    clickAt(m_workspace->fileListView());
    clickAt(m_workspace->toolBar());
    EXPECT_EQ(list.clicks, 1);
    EXPECT_EQ(counter.presses, 0);
    GeneralModel::shared().removeProcessProject(m_store->currentVideo().get());
    clickAt(m_workspace->toolBar());
    // The same click gets through as soon as the project is released, so being busy was the only
    // thing that held it back.
    EXPECT_EQ(counter.presses, 1);
}

TEST_F(Workspace, TheTourStartsOnTheFirstBindingAndAgainOnEveryOther)
{
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("GuideView"));
    open();
    // Starting the tour marks it as shown, so another start would leave it out.
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey(QStringLiteral("GuideView")).toInt(), 1);
    GuideView *tour = m_workspace->guideView();
    ASSERT_NE(tour, nullptr);
    EXPECT_TRUE(tour->isVisible());
    EXPECT_EQ(tour->guideType(), 0);
    // A click in the middle of the 1600 x 1000 window moves the tour on by one step.
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, QPoint(800, 500));
    EXPECT_EQ(tour->guideType(), 1);
    // Binding again, even to the same project, puts the running tour back to step 0, although
    // GuideView is already 1. The same view is used again, so the tour pointer stays good.
    m_workspace->refreshData(m_store->currentVideo());
    EXPECT_EQ(tour->guideType(), 0);
    // From step 0, three clicks go through the remaining steps and end the tour.
    for (int step = 0; step < 3; ++step) QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, QPoint(800, 500));
    // The test body runs no event loop that would carry out a deferred delete, so it is sent by
    // hand. The tour pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_workspace->guideView(), nullptr);
}

} // namespace
