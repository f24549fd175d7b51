// The workspace's commands on a display: the new-project dialog (presets,
// scale, refusals, the project file read by plistlib, the open 0.6 s
// later), the background colour with its one undo, the filter column's two
// pickers, media and package imports through an injected chooser, the
// package export with its progress window (unzip reads the package), and
// the paste of a held layer at the pointer.

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/store/ProjectPackage.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/preview/FilterListView.h"
#include "app/preview/PlayItemView.h"
#include "app/preview/TransitionsListView.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "app/shell/newproject/NewProjectInput.h"
#include "app/shell/newproject/NewProjectWindow.h"
#include "app/shell/titlebar/TitleBarView.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/SharedColorPanel.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/preview/PlayPreviewView.h"
#include "app/shell/workspace/MainWindowView.h"
#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundEngine.h"
#include "app/timeline/view/TimeLineTagView.h"
#include "app/timeline/view/TimeLineView.h"
#include "platform/foundation/FileJob.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/shell/widgets/WidgetTestSupport.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using quiblet::test::runTool;

// Readable failures for texts.
void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Hidden boxes are passed over, so one that was closed but not yet destroyed does not count. The
// tests use the null result both to wait for an alert and to show that none came. With two boxes
// visible, either might be returned, so each alert is answered before the next is provoked.
QMessageBox *shownBox()
{
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) return box;
    return nullptr;
}

// Tries again for up to ten seconds, since the alert may not be up yet. Once an alert has been
// answered the flag stays true and answerAlert() is not called again, so a repeated check cannot
// answer a second one.
bool answer(const QString &title)
{
    bool answered = false;
    return QTest::qWaitFor([&] { return answered = answered || quiblet::test::answerAlert(title); }, 10000);
}

// Each test runs the real workspace over a real project manager and a projects folder on disk that
// starts with one saved project. Tests drive the workspace by its commands and check the model,
// the files and the dialogs. As the settings, notifications, trackers and colour panel are shared
// by the process, SetUp brings the settings to a known state and TearDown lets go of the rest.
class WorkspaceCommands : public testing::Test {
protected:
    void SetUp() override
    {
        FFmpegSourceMediaServices::install();
        auto &defaults = platform::UserDefaults::standard();
        // Settings kept from an earlier test or run would change how the workspace starts, so they
        // are brought to fixed values before the manager and the workspace are built.
        defaults.removeObjectForKey(QStringLiteral("PanelParameter"));
        defaults.setObject(QStringLiteral("GuideView"), 1);
        defaults.removeObjectForKey(QStringLiteral("lastOpenProject"));
        m_projects = OVQuibletManager::projectsDirectory();
        // Everything in the folder projectsDirectory() names is deleted before each test, so it
        // must hold nothing worth keeping. It also makes names predictable: a leftover "Untitled
        // Project 1" would change the name the dialog proposes.
        QDir(m_projects).removeRecursively();
        QDir().mkpath(m_projects + QStringLiteral("/Untitled Project"));
        auto first = std::make_shared<VideoDataManager>(m_projects + QStringLiteral("/Untitled Project"));
        first->setVideoSize(QSizeF(1920, 1080));
        first->setNeedSave(true);
        // The project is on disk before the manager is built, so the manager has one to open; its
        // current project is used without a null check two lines further on.
        ASSERT_TRUE(first->save());
        m_store = std::make_unique<OVQuibletManager>();
        GeneralModel::shared().setOpenProject(m_store->currentVideo()->projectContext());
        m_window = std::make_unique<QWidget>();
        m_window->resize(1600, 1000);
        // The workspace is owned by the window but only borrows the manager and the engine, so
        // both have to outlive it.
        m_workspace = new MainWindowView(m_window.get(), m_store.get(), &m_engine);
        m_workspace->setGeometry(0, TitleBarView::kHeight, 1600, 1000 - TitleBarView::kHeight);
        shelltest::showAndWait(m_window.get());
        // The workspace may take up its project only after the event loop has run. Waiting here
        // lets each test use the current project from its first line.
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_workspace->currentVideo() != nullptr; }, 4000));
    }

    // Order matters here. Trackers and observers go first because they hold references to locals
    // of the test that has just ended. The window takes the workspace with it before the manager
    // it points to is destroyed. Tests can therefore leave their trackers and observers in place,
    // even when an ASSERT ends them early.
    void TearDown() override
    {
        SharedColorPanel::shared().hide();
        GeneralModel::shared().setColorPickerScenario(0);
        GeneralModel::setTrackers({}, {});
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        m_window.reset();
        GeneralModel::shared().setOpenProject(nullptr);
        m_store.reset();
    }

    // Sorted by name, so two listings can be compared directly to show that a refused project left
    // no folder behind.
    QStringList projectFolders() const
    {
        return QDir(m_projects).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A picture of one colour in the open project's folder; empty when it
    // could not be written.
    QString writePicture(const QString &name, QSize size, const QColor &color) const
    {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(color);
        const QString path = m_store->currentVideo()->projectPath() + QLatin1Char('/') + name;
        // The image format follows from the name's extension, so the name needs one that Qt can
        // write.
        return picture.save(path) ? path : QString();
    }

    // A function that returns a value cannot use ASSERT, so a missing dialog is reported here and
    // returned as null, and callers must assert on the result before using it.
    NewProjectWindow *openDialog()
    {
        m_workspace->newVideoProject();
        NewProjectWindow *dialog = m_workspace->projectWindow();
        EXPECT_TRUE(dialog);
        if (dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        }
        return dialog;
    }

    QString m_projects;
    // Declared before the manager and the window, so it is destroyed after both, while the
    // workspace holding its pointer is long gone. The null output means no sound device is needed.
    SoundEngine m_engine{std::make_unique<NullSoundOutput>(), SoundEngine::Pumping::OwnThread};
    std::unique_ptr<OVQuibletManager> m_store;
    std::unique_ptr<QWidget> m_window;
    MainWindowView *m_workspace = nullptr;
};

} // namespace

TEST(NewProjectInputRules, RefusesNamesSizesAndRatesOutsideTheRules)
{
    QTemporaryDir projects;
    // This folder is what makes "Untitled Project" a taken name in the rows below.
    ASSERT_TRUE(QDir().mkpath(projects.filePath(QStringLiteral("Untitled Project"))));
    const struct {
        const char *name, *width, *height, *rate;
        bool accepted;
        // The flag tells a taken name from any other refusal. "UNTITLED PROJECT" sets it as well,
        // so names are compared without regard to case. The accepted rows mark the limits: a
        // height of 8192 and a rate of 60 pass, 8193 and 61 do not, and spaces around "Trip" do no
        // harm while an empty name or one with a slash is refused.
        bool taken;
    } rows[] = {
        {"Trip", "1920", "1080", "24", true, false},
        {"  Trip  ", "2", "8192", "60", true, false},
        {"Untitled Project", "1920", "1080", "24", false, true},
        {"UNTITLED PROJECT", "1920", "1080", "24", false, true},
        {"", "1920", "1080", "24", false, false},
        {" ..", "1920", "1080", "24", false, false},
        {"a/b", "1920", "1080", "24", false, false},
        {".x", "1920", "1080", "24", false, false},
        {"Trip", "0", "1080", "24", false, false},
        {"Trip", "1920", "8193", "24", false, false},
        {"Trip", "19x0", "1080", "24", false, false},
        {"Trip", "1920", "1080", "", false, false},
        {"Trip", "1920", "1080", "61", false, false},
    };
    for (const auto &row : rows) {
        const NewProjectCheck check = checkNewProject(
            {QLatin1String(row.name), QLatin1String(row.width), QLatin1String(row.height), QLatin1String(row.rate)}, projects.path());
        EXPECT_EQ(check.accepted(), row.accepted) << row.name << " " << row.width << " " << row.rate;
        EXPECT_EQ(check.nameTaken, row.taken) << row.name;
    }
    // The smaller ratio wins, so that the whole picture fits: 640/1080 is about 0.59 and 360/1920
    // is 0.1875, so the height decides.
    EXPECT_FLOAT_EQ(scaleForPreview(QSizeF(640, 360), QSizeF(1080, 1920)), 0.1875f);
    // A video without a width has no usable ratio and gets a scale of 1.
    EXPECT_FLOAT_EQ(scaleForPreview(QSizeF(640, 360), QSizeF(0, 1920)), 1.0f);
}

TEST_F(WorkspaceCommands, TheNewProjectDialogMakesTheProjectItShowsAndOpensItLater)
{
    NewProjectWindow *dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Create Project"));
    // "Untitled Project" is already on disk from SetUp, so the proposed name gets a number.
    EXPECT_EQ(dialog->fileNameField()->text(), QStringLiteral("Untitled Project 1"));
    EXPECT_EQ(dialog->videoCreatSizeType(), 3);
    EXPECT_EQ(dialog->bgColorField()->text(), QStringLiteral("#CCCCCCFF"));
    for (int tag = 5000; tag <= 5006; ++tag) EXPECT_TRUE(dialog->label(tag)) << tag;
    // A second request keeps the one dialog.
    m_workspace->newVideoProject();
    EXPECT_EQ(m_workspace->projectWindow(), dialog);

    dialog->applyPreset(2);
    EXPECT_EQ(dialog->widthField()->text(), QStringLiteral("1280"));
    EXPECT_EQ(dialog->heightField()->text(), QStringLiteral("720"));
    EXPECT_EQ(dialog->frameField()->text(), QStringLiteral("24"));
    // The rate is changed by hand between two presets to show that a preset sets the size but
    // leaves a typed rate alone: 30 is still there after preset 1.
    dialog->frameField()->setText(QStringLiteral("30"));
    dialog->applyPreset(1);
    EXPECT_EQ(dialog->widthField()->text(), QStringLiteral("1600"));
    EXPECT_EQ(dialog->frameField()->text(), QStringLiteral("30"));
    dialog->applyPreset(0);
    EXPECT_EQ(dialog->projectSizeField()->text(), QStringLiteral("iPhone(portrait)"));
    dialog->frameField()->setText(QStringLiteral("24"));
    // The preview frame decides the scale of the new project. With the portrait size of 1080 by
    // 1920 it gives 360/1920, the 0.1875 checked further down.
    dialog->setPlayViewframe(QRect(0, 0, 640, 360));

    // The colour panel without alpha, scenario 4, its colours in the swatch.
    dialog->selectBgColor();
    EXPECT_EQ(GeneralModel::shared().colorPickerScenario(), NewProjectWindow::kColorScenario);
    EXPECT_FALSE(SharedColorPanel::shared().testOption(QColorDialog::ShowAlphaChannel));
    // The text is red, green, blue and alpha in hexadecimal: 10 is 0A, 200 is C8, 30 is 1E, and
    // the opaque alpha is FF.
    SharedColorPanel::shared().setCurrentColor(QColor(10, 200, 30));
    EXPECT_EQ(dialog->bgColorField()->text(), QStringLiteral("#0AC81EFF"));
    shelltest::saveShot(dialog, QStringLiteral("new-project"));

    bool reported = false;
    bool created = false;
    dialog->setCompleteHandler([&](bool made) {
        reported = true;
        created = made;
    });
    // Kept to tell when the switch happens: the dialog reports success at once, while this project
    // stays the current one until the delay is over.
    const auto before = m_store->currentVideo();
    QElapsedTimer clock;
    // Started before the call, so the time measured covers the whole delay and the lower bound
    // further down holds on a slow machine too.
    clock.start();
    dialog->createProject();
    EXPECT_TRUE(reported);
    EXPECT_TRUE(created);
    EXPECT_TRUE(projectFolders().contains(QStringLiteral("Untitled Project 1")));
    std::shared_ptr<VideoDataManager> listed;
    for (const auto &project : m_store->videoProjects())
        if (project->projectName() == QLatin1String("Untitled Project 1")) listed = project;
    // The new project is in the manager's list before it is opened. Later the opened project is
    // compared with this object, which shows that the delayed open uses it and does not load a
    // second copy.
    ASSERT_TRUE(listed);
    EXPECT_FLOAT_EQ(listed->scale(), 0.1875f);
    // Half the delay: the old project must still be open.
    QTest::qWait(300);
    EXPECT_EQ(m_store->currentVideo(), before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_store->currentVideo() != before; }, 3000));
    // The 20 ms are slack for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), NewProjectWindow::kOpenDelayMs - 20);
    const auto made = m_store->currentVideo();
    EXPECT_EQ(made->projectName(), QStringLiteral("Untitled Project 1"));
    EXPECT_EQ(made, listed);
    // Python's own plist reader opens the file, so the check does not rest on the application
    // reading back what it wrote itself.
    const auto read = runTool(QStringLiteral("python3"),
                              {QStringLiteral("-c"),
                               QStringLiteral("import plistlib,sys\n"
                                              "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                                              "print(d['videoSize'], d['frameRate'], d.get('backgroundColor'))"),
                               made->projectPath() + QStringLiteral("/quiblet.plist")});
    ASSERT_TRUE(read.ok()) << read.err.toStdString();
    const QString fields = QString::fromUtf8(read.out).trimmed();
    // The size is stored width first. The space after the rate keeps a value such as 240 from
    // passing for 24; the colour that follows it is checked on the project itself.
    EXPECT_TRUE(fields.startsWith(QStringLiteral("{1080, 1920} 24 "))) << fields.toStdString();
    EXPECT_EQ(made->backgroundColor(), QColor(10, 200, 30));
}

TEST_F(WorkspaceCommands, RefusedInputAlertsAndMakesNothingAndClosingReportsNo)
{
    NewProjectWindow *dialog = openDialog();
    ASSERT_TRUE(dialog);
    // The folders as they stand with the dialog open. Each refusal must leave exactly this list.
    const QStringList before = projectFolders();
    const struct {
        const char *name, *width, *rate;
        // Only a taken name has a fixed text here. For the other refusals the test asks just that
        // some reason is given, so the wording can change without breaking it.
        const char *alert; // null: the rule's reason
    } rows[] = {
        {"Untitled Project", "1920", "24", "Project name is taken, please rename the media."},
        {"UNTITLED PROJECT", "1920", "24", "Project name is taken, please rename the media."},
        {"", "1920", "24", nullptr},
        {" ..", "1920", "24", nullptr},
        {"a/b", "1920", "24", nullptr},
        {".x", "1920", "24", nullptr},
        {"Fine", "0", "24", nullptr},
        {"Fine", "1920", "", nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // One dialog serves all rows, so each row sets all three fields again and nothing refused
        // in the row before lingers. The height keeps its first value throughout.
        dialog->fileNameField()->setText(QString::fromUtf8(row.name));
        dialog->widthField()->setText(QLatin1String(row.width));
        dialog->frameField()->setText(QLatin1String(row.rate));
        dialog->createProject();
        ASSERT_TRUE(QTest::qWaitFor([] { return shownBox() != nullptr; }, 5000));
        if (row.alert) {
            EXPECT_EQ(shownBox()->text(), QLatin1String(row.alert));
        } else {
            EXPECT_FALSE(shownBox()->text().isEmpty());
        }
        // The alert has to be gone before the next row, or the wait at the top of the loop would
        // find this one again.
        ASSERT_TRUE(answer(QStringLiteral("Ok")));
        EXPECT_EQ(projectFolders(), before);
    }
    bool reported = false;
    // Starts as true, the opposite of what is expected, so the false seen at the end must have
    // come from the handler.
    bool created = true;
    dialog->setCompleteHandler([&](bool made) {
        reported = true;
        created = made;
    });
    dialog->close();
    EXPECT_TRUE(reported);
    EXPECT_FALSE(created);
    // The workspace may let go of the dialog only after the event loop has run, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_workspace->projectWindow() == nullptr; }, 2000));
}

TEST_F(WorkspaceCommands, BackgroundColoursPickedInOneOpeningUndoAtOnce)
{
    const auto project = m_store->currentVideo();
    // Black is the colour the single undo has to bring back, and none of the picked colours equals
    // it.
    project->setBackgroundColor(QColor(0, 0, 0));
    QStringList labels;
    GeneralModel::setTrackers([&labels](const QString &, const QString &, const QString &label,
                                        const QVariant &) { labels << label; },
                              {});
    m_workspace->changeProjectColor();
    QColorDialog &panel = SharedColorPanel::shared();
    EXPECT_EQ(GeneralModel::shared().colorPickerScenario(), 3);
    EXPECT_FALSE(panel.testOption(QColorDialog::ShowAlphaChannel));
    // Three picks in one opening of the panel. The last has an alpha of 128, yet the project ends
    // with opaque blue, as a background carries no transparency.
    for (const QColor &colour : {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255, 128)})
        panel.setCurrentColor(colour);
    EXPECT_EQ(project->backgroundColor(), QColor(0, 0, 255));
    EXPECT_TRUE(project->isNeedSave());
    EXPECT_EQ(labels.count(QStringLiteral("Effect_Success_Background_gav3")), 3);
    // Closing the panel ends the run of picks and sets the scenario back to 0. The undo that
    // follows then goes past green and red straight to black.
    panel.close();
    EXPECT_EQ(GeneralModel::shared().colorPickerScenario(), 0);
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(project->backgroundColor(), QColor(0, 0, 0));
}

TEST_F(WorkspaceCommands, TheFilterColumnHoldsOnePickerAtATime)
{
    // This clip and the later one serve only to show which source the picker points at.
    auto clip = OVImageSource::initWithFilePath(QString());
    clip->setImageType(OVImageSource::ImageTrack);
    // This call is a toggle: here it opens the transition column, and at the end of the test it
    // closes it again.
    m_workspace->openTransiton();
    EXPECT_TRUE(m_workspace->transitionBtn()->isSelected());
    EXPECT_TRUE(m_workspace->transitionsListView());
    EXPECT_EQ(m_workspace->filterBgView()->width(), MainWindowView::kFilterColumnWidth);
    // A QVariant remembers the exact type put into it, so the clip is stored as a pointer to
    // OVSource; a pointer to OVImageSource would not come out again as the base type.
    platform::NotificationCenter::defaultCenter().postNotification(PlayItemView::kFilterSourceNotification,
                                                                   QVariant::fromValue(std::shared_ptr<OVSource>(clip)));
    EXPECT_TRUE(m_workspace->filterBtn()->isSelected());
    EXPECT_FALSE(m_workspace->transitionBtn()->isSelected());
    FilterListView *picker = m_workspace->filterListView();
    ASSERT_TRUE(picker);
    EXPECT_FALSE(m_workspace->transitionsListView());
    EXPECT_EQ(picker->source(), clip);
    // A second clip retargets the same picker.
    auto other = OVImageSource::initWithFilePath(QString());
    platform::NotificationCenter::defaultCenter().postNotification(PlayItemView::kFilterSourceNotification,
                                                                   QVariant::fromValue(std::shared_ptr<OVSource>(other)));
    EXPECT_EQ(m_workspace->filterListView(), picker);
    EXPECT_EQ(picker->source(), other);
    // And back: the transition list closes the look picker.
    platform::NotificationCenter::defaultCenter().postNotification(MainWindowView::kOpenTransitionListNotification);
    EXPECT_TRUE(m_workspace->transitionBtn()->isSelected());
    EXPECT_FALSE(m_workspace->filterBtn()->isSelected());
    EXPECT_FALSE(m_workspace->filterListView());
    m_workspace->openTransiton();
    // With neither picker open the column gives up its whole width.
    EXPECT_EQ(m_workspace->filterBgView()->width(), 0);
}

TEST_F(WorkspaceCommands, ThePreviewFitsOrStaysCentredWhenASideColumnNarrowsItsPane)
{
    PlayPreviewView *pane = m_workspace->previewPane();
    ASSERT_TRUE(pane->isVisible());
    // Both helpers read the pane when they are called, so the same check works before and after a
    // layout change. Centring allows one point for rounding.
    const auto inside = [pane] { return QRectF(pane->rect()).contains(pane->canvasFrame()); };
    const auto centred = [pane] {
        return std::abs(pane->canvasFrame().center().x() - pane->width() / 2.0) <= 1;
    };
    // Fitted in a narrow window: opening the transition column fits the
    // preview to the narrower pane, and the scale shown follows.
    m_window->resize(1000, 1000);
    // The workspace was placed by hand in SetUp, so it is resized by hand together with its
    // window.
    m_workspace->setGeometry(0, TitleBarView::kHeight, 1000, 1000 - TitleBarView::kHeight);
    QCoreApplication::processEvents();
    m_workspace->autoFit();
    // The text for the wide pane, kept to show that the scale display changes once the column
    // takes part of the width.
    const QString fitted = m_workspace->scaleLabel()->text();
    m_workspace->openTransiton();
    QCoreApplication::processEvents();
    EXPECT_TRUE(inside()) << pane->canvasFrame().width() << " in " << pane->width();
    EXPECT_TRUE(centred());
    EXPECT_NE(m_workspace->scaleLabel()->text(), fitted);
    // At a chosen scale: the canvas keeps its size and stays centred.
    m_workspace->currentVideo()->setWindowStateType(2);
    const QSizeF size = pane->canvasFrame().size();
    // The column is open, so this call closes it and the pane grows. The canvas must not grow with
    // it, only move to the new middle.
    m_workspace->openTransiton();
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->canvasFrame().size(), size);
    EXPECT_TRUE(centred());
}

TEST_F(WorkspaceCommands, ImportsAddWhatReadsAndNameWhatDoesNot)
{
    QTemporaryDir media;
    // Runs ffmpeg with the given input and writes the result into the temporary folder. It returns
    // false when the tool is missing or fails, and the callers stop there, as the later counts
    // would mean nothing.
    const auto make = [&media](const QStringList &arguments, const QString &name) {
        QStringList all{"-v", "error", "-y"};
        all << arguments << media.filePath(name);
        return runTool(QStringLiteral("ffmpeg"), all).ok();
    };
    ASSERT_TRUE(make({"-f", "lavfi", "-i", "testsrc=size=160x90:rate=10:duration=1"}, QStringLiteral("clip.mp4")));
    ASSERT_TRUE(make({"-f", "lavfi", "-i", "sine=duration=1"}, QStringLiteral("tone.wav")));
    ASSERT_TRUE(make({"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1"}, QStringLiteral("photo.png")));
    // The extension promises a picture but the content is plain text, so the file gets through a
    // choice by name and fails only when it is read.
    QFile fake(media.filePath(QStringLiteral("x.png")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly) && fake.write("not a picture") > 0);
    fake.close();
    // The chooser returns this list as it is at the time of the call, so the test can fill it anew
    // for the second import without setting another chooser.
    QStringList chosen;
    m_workspace->setFileChooser([&chosen](QWidget *, const QString &, const QStringList &) { return chosen; });
    QStringList labels;
    GeneralModel::setTrackers([&labels](const QString &, const QString &, const QString &label, const QVariant &) {
        labels << label;
    }, {});
    QVariantList adds;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, VideoDataManager::kVideoSourcesVariation, [&adds](const platform::Notification &note) { adds.append(note.object); });
    const auto project = m_store->currentVideo();
    const size_t before = project->allSources().size();
    chosen = {media.filePath(QStringLiteral("clip.mp4")), media.filePath(QStringLiteral("tone.wav")),
              media.filePath(QStringLiteral("photo.png")), media.filePath(QStringLiteral("x.png"))};
    m_workspace->importSource();
    // The three readable files are announced together in one notification and not one by one.
    ASSERT_EQ(adds.size(), 1);
    EXPECT_EQ(adds.first().toMap().value(QStringLiteral("sources")).toList().size(), 3);
    EXPECT_EQ(project->allSources().size(), before + 3);
    // Each imported file gives two labels, one for the media library and one for the timeline, in
    // the order the files were chosen. The unreadable fourth adds none.
    EXPECT_EQ(labels, (QStringList{"Import_Success_VideoMyMedia_gav3", "Import_Success_V1Timeline_gav3",
                                   "Import_Success_MusicMyMeida_gav3", "Import_Success_MusicTimeline_gav3",
                                   "Import_Success_ImageMyMedia_gav3", "Import_Success_ImageTimeline_gav3"}));
    ASSERT_TRUE(QTest::qWaitFor([] { return shownBox() != nullptr; }, 5000));
    EXPECT_TRUE(shownBox()->informativeText().contains(QStringLiteral("x.png")));
    EXPECT_FALSE(shownBox()->informativeText().contains(QStringLiteral("photo.png")));
    // Answered before the packages are imported, as otherwise the later wait for an alert would
    // find this box.
    ASSERT_TRUE(answer(QStringLiteral("Ok")));

    // Packages: a good one and a damaged copy.
    const QString folder = media.filePath(QStringLiteral("Beach"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::copy(media.filePath(QStringLiteral("photo.png")), folder + QStringLiteral("/photo.png"));
    auto beach = std::make_shared<VideoDataManager>(folder);
    beach->setNeedSave(true);
    ASSERT_TRUE(beach->save());
    const QString good = media.filePath(QStringLiteral("Beach.qbp"));
    // The option -j drops the folder part of each path, so the project file and the picture lie at
    // the top of the archive. The password is the one the application itself uses for packages.
    ASSERT_TRUE(runTool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-P"),
                                                ProjectPackage::password(), good, folder + QStringLiteral("/quiblet.plist"),
                                                folder + QStringLiteral("/photo.png")})
                    .ok());
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    QByteArray damaged = goodFile.readAll();
    // A ZIP archive keeps its directory of entries at the end, so the first half alone is still a
    // file but no longer a readable archive.
    damaged.truncate(damaged.size() / 2);
    QFile damagedFile(media.filePath(QStringLiteral("Broken.qbp")));
    ASSERT_TRUE(damagedFile.open(QIODevice::WriteOnly) && damagedFile.write(damaged) == damaged.size());
    damagedFile.close();
    int finished = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("importDocumentFinished"), [&finished](const platform::Notification &) { ++finished; });
    // The good package comes first, so the damaged one after it must neither undo that import nor
    // take its place as the current project.
    chosen = {good, damagedFile.fileName()};
    m_workspace->importVideoProject();
    // Checked without waiting: the import is done when the call returns, and it posts one notice
    // for the two chosen files.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(m_store->currentVideo()->projectName(), QStringLiteral("Beach"));
    ASSERT_TRUE(QTest::qWaitFor([] { return shownBox() != nullptr; }, 5000));
    EXPECT_TRUE(shownBox()->informativeText().contains(QStringLiteral("Broken.qbp")));
    EXPECT_FALSE(shownBox()->informativeText().contains(QStringLiteral("Beach.qbp")));
    ASSERT_TRUE(answer(QStringLiteral("Ok")));
}

TEST_F(WorkspaceCommands, AnExportedPackageOpensWithUnzipACancelKeepsTheOldFileAndAFailureSaysWhy)
{
    const auto project = m_store->currentVideo();
    const QString picture = writePicture(QStringLiteral("photo.png"), QSize(64, 36), QColor(20, 120, 220));
    ASSERT_FALSE(picture.isEmpty());
    auto clip = OVImageSource::initWithFilePath(picture);
    clip->setImageType(OVImageSource::ImageTrack);
    clip->setDuration(2.0);
    project->addSource(clip);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // Finds the progress window by its object name among the top-level windows. Only a visible one
    // counts, since a closed window may exist a little longer.
    auto progressShown = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("packageProgress") && widget->isVisible()) return true;
        return false;
    };

    // Written where asked, with the extension made "qbp", readable by unzip
    // with the package password; the progress window goes at the end.
    auto job = m_workspace->exportPackageTo(out.filePath(QStringLiteral("Trip.zip")));
    ASSERT_TRUE(job);
    EXPECT_TRUE(progressShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->isFinished(); }, 20000));
    const QString package = out.filePath(QStringLiteral("Trip.qbp"));
    // Names in a ZIP archive are readable without the password, so this listing needs none. The
    // test run after it decrypts the contents and does need it.
    const auto listed = runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), package});
    ASSERT_TRUE(listed.ok());
    EXPECT_TRUE(listed.out.contains("quiblet.plist"));
    EXPECT_TRUE(listed.out.contains("photo.png"));
    EXPECT_TRUE(runTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), QStringLiteral("-P"), ProjectPackage::password(),
                                                  package})
                    .ok());
    // The job can be finished before the window has heard of it, so the window gets a wait of its
    // own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !progressShown(); }, 5000));
    EXPECT_EQ(shownBox(), nullptr);

    // Cancel in the progress window: the earlier package stays, no alert.
    QFile earlier(package);
    // The package is replaced by a known text, so any byte written to it by the cancelled export
    // would show.
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write("an earlier package") > 0);
    earlier.close();
    job = m_workspace->exportPackageTo(package);
    ASSERT_TRUE(job);
    QPushButton *cancel = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("packageProgress"))
            if (auto *button = widget->findChild<QPushButton *>(); button && button->isVisible()) cancel = button;
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->isFinished(); }, 20000));
    // Cancelling ends the job with an error of its own kind, which lets the workspace stay silent
    // here and still report real failures.
    EXPECT_EQ(job->error().kind(), platform::Error::Kind::Cancelled);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("an earlier package"));
    earlier.close();
    // Gives a late alert time to appear before the test concludes that there is none.
    QTest::qWait(100);
    EXPECT_EQ(shownBox(), nullptr);

    // A folder that cannot be made (under a plain file): an alert says so.
    job = m_workspace->exportPackageTo(package + QStringLiteral("/inside/Trip.qbp"));
    // The export starts even though its folder cannot be made. The failure comes with the end of
    // the job, so the alert is awaited only after that.
    ASSERT_TRUE(job);
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->isFinished(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([] { return shownBox() != nullptr; }, 5000));
    EXPECT_EQ(shownBox()->text(), QStringLiteral("The project cannot be exported:"));
    ASSERT_TRUE(answer(QStringLiteral("Ok")));
}

TEST_F(WorkspaceCommands, OneCropDialogAtATimeAndAnAppliedCropMarksTheProject)
{
    const auto project = m_store->currentVideo();
    const QString path = writePicture(QStringLiteral("picture.png"), QSize(320, 180), QColor(200, 90, 40));
    ASSERT_FALSE(path.isEmpty());
    auto clip = OVImageSource::initWithFilePath(path);
    clip->setImageType(OVImageSource::ImageTrack);
    clip->setDuration(4.0);
    project->addSource(clip);
    project->setCurrentSource(clip);
    // Adding and selecting the clip may have marked the project as changed. Clearing the mark
    // makes sure that a mark found at the end comes from the crop.
    project->setNeedSave(false);
    int selected = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, MainWindowView::kSelectedItemNotification, [&selected](const platform::Notification &) { ++selected; });

    m_workspace->cropVideoClip();
    CutWindowController *dialog = m_workspace->cutWindowCtrl();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // A second request while the dialog is open must keep the same window and not put another on
    // top.
    m_workspace->cropVideoClip();
    EXPECT_EQ(m_workspace->cutWindowCtrl(), dialog);
    EXPECT_EQ(dialog->source(), clip);
    EXPECT_FALSE(dialog->shownImage().isNull());
    const QPoint centre = m_window->geometry().center();
    // The centres are whole points, so halving odd sizes can move them by one in each direction; a
    // total distance of 2 covers that.
    EXPECT_LE((dialog->geometry().center() - centre).manhattanLength(), 2);
    dialog->applyAction();
    // The workspace forgets the dialog once it has closed, which also makes room for the next
    // crop. This may need a turn of the event loop.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_workspace->cutWindowCtrl() == nullptr; }, 3000));
    EXPECT_TRUE(project->isNeedSave());
    // The counter has run since before the dialog opened, so this also shows that opening it does
    // not reselect the clip.
    EXPECT_EQ(selected, 1);
}

TEST_F(WorkspaceCommands, PasteAtThePointerPutsTheHeldLayerUnderTheBarOnceAtThePlayhead)
{
    const auto project = m_store->currentVideo();
    const QString path = writePicture(QStringLiteral("sticker.png"), QSize(64, 64), QColor(30, 160, 90));
    ASSERT_FALSE(path.isEmpty());
    // Each call makes a new overlay of two seconds from the same picture, so the layers differ in
    // their start and their identity only. The result is a pointer to the base type, because that
    // is the type the notification's variants and the comparisons use.
    auto sticker = [&](double start) {
        auto layer = OVImageSource::initWithFilePath(path);
        layer->setImageType(OVImageSource::ImageOverlay);
        layer->setStartTime(start);
        layer->setDuration(2.0);
        return std::static_pointer_cast<OVSource>(layer);
    };
    // Only the first two go into the project. The third is the held one; its start of 7 differs
    // from the playhead at 3, so the move in time can be seen.
    const auto lowest = sticker(0), upper = sticker(1), held = sticker(7);
    project->addSource(lowest);
    project->addSource(upper);
    // The bars are made in response to this notification, so it is posted by hand after the layers
    // are added, and the test then waits for both bars.
    VideoDataManager::postSourcesVariation(VideoDataManager::kVariationAdd,
                                           {QVariant::fromValue(lowest), QVariant::fromValue(upper)});
    TimeLineView *timeline = m_workspace->timeLineView();
    ASSERT_TRUE(QTest::qWaitFor([timeline] { return timeline->tagViews().size() == 2; }, 3000));
    TimeLineTagView *upperBar = nullptr;
    // The order of the bars is not relied on; the right one is found by the layer it stands for.
    for (TimeLineTagView *bar : timeline->tagViews())
        if (bar->tagInfo() == upper) upperBar = bar;
    ASSERT_TRUE(upperBar);

    int added = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, VideoDataManager::kVideoSourcesVariation, [&](const platform::Notification &note) {
            const QVariantMap record = note.object.toMap();
            const QVariantList sources = record.value(VideoDataManager::kVariationSourcesKey).toList();
            // Counts only an addition that names the held layer and nothing else, so a notice that
            // listed other layers with it would leave the count at 0 and fail the test.
            if (record.value(VideoDataManager::kVariationOperationKey) == VideoDataManager::kVariationAdd
                && sources.size() == 1 && sources.first().value<std::shared_ptr<OVSource>>() == held)
                ++added;
        });
    GeneralModel::shared().setPasteSource(held);
    project->setCurrentTime(3.0);
    const QPoint onUpperBar = upperBar->mapToGlobal(upperBar->rect().center());
    // The paste reads the real pointer, and a window system may move it with some delay. The wait
    // makes sure that it has arrived on the upper bar.
    QCursor::setPos(onUpperBar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == onUpperBar; }, 3000));

    m_workspace->pasteSource();
    const auto &layers = project->annotationsAry();
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0], lowest);
    // Before the paste the upper layer was at index 1. The held one takes that index and pushes it
    // to 2, so a higher index means further up in the picture.
    EXPECT_EQ(layers[1], held) << "under the bar the pointer is on";
    EXPECT_EQ(layers[2], upper);
    EXPECT_DOUBLE_EQ(held->startTime(), 3.0);
    EXPECT_EQ(added, 1);
    // The held source is cleared by the paste, and this is why the second paste below finds
    // nothing to add and announces nothing.
    EXPECT_EQ(GeneralModel::shared().pasteSource(), nullptr);

    m_workspace->pasteSource();
    EXPECT_EQ(project->annotationsAry().size(), 3u) << "a held source is pasted once";
    EXPECT_EQ(added, 1);
}
