// Track commands of the track stack and its rows: adding (at most three),
// deleting (one undo step), hiding and showing with undo, and importing
// files into a track, with the notices posted and the saved project read
// back with plistlib.

#include "app/model/document/OrbitProperty.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "app/shell/widgets/CustomAlertView.h"
#include "app/shell/widgets/FileChooser.h"
#include "app/shell/widgets/WarnAlert.h"
#include "app/tracks/clip/MaterialView.h"
#include "app/tracks/row/MaterialListView.h"
#include "app/tracks/stack/OrbitView.h"
#include "platform/foundation/UndoManager.h"
#include "tests/model/UndoExpectations.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/WindowFocus.h"
#include "tests/tracks/stack/TrackStackFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>

using quiblet::test::ProjectBuilder;

namespace {

// Events are processed first so that an alert still waiting in the queue can appear. The search
// covers the whole application, because the tests hold no pointer to the alert, and skips hidden
// ones, such as an alert dismissed but not yet destroyed.
WarnAlert *shownAlert()
{
    QCoreApplication::processEvents();
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *alert = dynamic_cast<WarnAlert *>(widget); alert && alert->isVisible()) return alert;
    return nullptr;
}

// Each pair is a clip's name and its length in seconds, laid end to end from 0: B takes 0 to 1 on
// V2, so C starts at 1. The saved clips therefore read A:0@0 B:1@0 C:1@1 D:2@0.
ProjectBuilder threeTracks()
{
    return ProjectBuilder().videos(0, {{"A", 2}}).videos(1, {{"B", 1}, {"C", 2}}).videos(2, {{"D", 3}});
}

} // namespace

class TrackCommandsTest : public TrackStackFixture {};

TEST_F(TrackCommandsTest, RowsStackInTrackOrderAndFollowTheirHeights)
{
    open(threeTracks());
    ASSERT_EQ(m_rail->orbitViews().size(), 3u);
    EXPECT_EQ(m_rail->orbitHeight(), 64);
    EXPECT_EQ(GeneralModel::shared().oribitHeight(), 64);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row(i)->indexLabel()->text(), QStringLiteral("V%1").arg(i + 1));
        EXPECT_EQ(row(i)->geometry(), QRect(0, 64 * i, 1200, 64));
        EXPECT_EQ(row(i)->materialListView()->orbitIndex(), i);
    }
    EXPECT_EQ(m_rail->moreOrbitsHeight(), 192);
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 | B:1 C:1 | D:2"));

    // A zoom re-lays every row: a clip row is keyFrameHeight + H + 4 high.
    m_rail->resetItemSize(QSizeF(50, 90), 48);
    EXPECT_EQ(m_rail->moreOrbitsHeight(), 3 * 94);
    EXPECT_EQ(row(2)->y(), 2 * 94);

    // Keyframe rows under a clip of V2: the rows after it move, and the
    // visible range is published again.
    GeneralModel::shared().setMaterailVisibleRect(QRectF(7, 900, 300, 5));
    // The rectangle was given a wrong top and height beforehand. Publishing keeps its x of 7 and
    // width of 300 and replaces the other two with 0 and the viewport's height, which shows that
    // setting the keyframe height alone triggers it, before a new row height is asked for.
    row(1)->materialListView()->setKeyFrameHeight(80);
    EXPECT_EQ(GeneralModel::shared().materailVisibleRect(), QRectF(7, 0, 300, m_rail->scrollView()->viewport()->height()));
    // V2 grows to 80 + 90 + 4 = 174, so V3 starts at 94 + 174 = 268 and the stack is 362 high.
    row(1)->materialListViewNeedHeight(80 + 90 + 4);
    EXPECT_EQ(row(2)->y(), 94 + 174);
    EXPECT_EQ(m_rail->moreOrbitsHeight(), 94 + 174 + 94);
    row(1)->materialListView()->setKeyFrameHeight(0);
    row(1)->materialListViewNeedHeight(94);
    EXPECT_EQ(row(2)->y(), 2 * 94);
}

TEST_F(TrackCommandsTest, AddingATrackInsertsAfterTheRowOrAppends)
{
    struct Case {
        const char *what;
        ProjectBuilder project;
        int from;
        bool byMenu;
        QString rows;
        QString saved;
        QString notice;
    };
    // In the first case the new track takes index 1, so B moves from track 1 to track 2 in both
    // texts while its start stays at 0. The notice carries the index of the new track, which is
    // `from` + 1 in each case.
    const Case cases[] = {
        {"V1 of two: an empty V2, the former V2 becomes V3",
         ProjectBuilder().videos(0, {{"A", 2}}).videos(1, {{"B", 1}}), 0, false, QStringLiteral("A:0 |  | B:2"),
         QStringLiteral("0/0 0/0 0/0 A:0@0 B:2@0"), QStringLiteral("OrbitVariation add 1")},
        {"the last of one track, by the menu: appended",
         ProjectBuilder().videos(0, {{"A", 2}}), 0, true, QStringLiteral("A:0 | "),
         QStringLiteral("0/0 0/0 A:0@0"), QStringLiteral("OrbitVariation add 1")},
        {"the last of two: appended as V3",
         ProjectBuilder().videos(0, {{"A", 2}}).videos(1, {{"B", 1}}), 1, false, QStringLiteral("A:0 | B:1 | "),
         QStringLiteral("0/0 0/0 0/0 A:0@0 B:1@0"), QStringLiteral("OrbitVariation add 2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // open() loads a fresh project and empties the notices and the delegate's log, so no case
        // sees traces of the one before.
        open(c.project);
        if (c.byMenu)
            row(c.from)->menuAction(OrbitMenu::NewTrack);
        else
            row(c.from)->addAction();
        EXPECT_EQ(rowsText(), c.rows);
        EXPECT_EQ(takeNotices(), QStringList{c.notice});
        EXPECT_EQ(savedText(), c.saved);
        for (int i = 0; i < int(m_rail->orbitViews().size()); ++i)
            EXPECT_EQ(row(i)->indexLabel()->text(), QStringLiteral("V%1").arg(i + 1));
        // Comparing the whole log proves that the delegate heard of the new height once and of
        // nothing else, for example "height 192" once three rows of 64 exist.
        EXPECT_EQ(m_delegate.log, QStringList{QStringLiteral("height %1").arg(m_rail->moreOrbitsHeight())});
    }

    // After an insertion and a zoom the rows still read V1, V2, V3 from the top.
    m_rail->resetItemSize(QSizeF(30, 60), 48);
    // This runs on the project the last case left open, which has three rows. A last case that
    // ended with two would make row(2) null here.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row(i)->y(), 64 * i);
}

TEST_F(TrackCommandsTest, AFourthTrackIsRefusedWithTheAlert)
{
    open(threeTracks());
    const QString saved = savedText();
    for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "New Track" : "Add Track");
        // Cleared so that the check below can tell that the refused command itself marks the
        // project as needing a save, even though its content stays the same.
        m_project->setNeedSave(false);
        if (byMenu)
            row(1)->menuAction(OrbitMenu::NewTrack);
        else
            row(2)->addButton()->click();
        WarnAlert *alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->text(), QString());
        EXPECT_EQ(alert->informativeText(), QStringLiteral("We can't do that, Quiblet Video supports 3 video tracks. "));
        ASSERT_EQ(alert->buttons().size(), 1);
        EXPECT_EQ(alert->buttons().front()->text(), QStringLiteral("Ok"));
        EXPECT_TRUE(m_project->isNeedSave());
        // The alert has to be gone before the second pass, otherwise shownAlert() could return
        // this one again.
        alert->buttons().front()->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(takeNotices().isEmpty());
        EXPECT_EQ(m_rail->orbitViews().size(), 3u);
        EXPECT_EQ(savedText(), saved);
    }
}

TEST_F(TrackCommandsTest, DeletingATrackIsOneUndoStepThatRestoresItExactly)
{
    // V2 is hidden and its last clip ends with a transition.
    open(threeTracks().hidden(1).transition(1, {1}, 2, 1, {0.5}));
    const QString rows = rowsText();
    const QString saved = savedText();
    ASSERT_EQ(saved, QStringLiteral("0/0 1/1 0/0 A:0@0 B:1@0 C:1@1 D:2@0"));
    // Kept to compare identity after the undo: the same track object has to come back, not an
    // equal copy.
    const auto track = m_project->orbits()[1];

    quiblet::test::UndoNoticeLog log;
    ASSERT_TRUE(quiblet::test::madeOneUndoGroup(OVUndoManager::defaultManager(),
                                                [&] { row(1)->menuAction(OrbitMenu::Delete); }));
    EXPECT_EQ(takeNotices(), QStringList{QStringLiteral("OrbitVariation delete 1")});
    // D's track moves up from index 2 to 1: its clip is renumbered, its label reads V2, and the
    // hidden flag and transition count of the deleted track leave the saved text with it.
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 | D:1"));
    EXPECT_EQ(row(1)->indexLabel()->text(), QStringLiteral("V2"));
    EXPECT_EQ(savedText(), QStringLiteral("0/0 0/0 A:0@0 D:1@0"));
    EXPECT_EQ(m_rail->moreOrbitsHeight(), 128);

    EXPECT_TRUE(quiblet::test::undoPostsExactly(OVUndoManager::defaultManager(), log, {QStringLiteral("orbit add 1")}));
    EXPECT_EQ(m_project->orbits()[1], track);
    EXPECT_EQ(savedText(), saved);
    EXPECT_EQ(rowsText(), rows);
    // The restored row must also look hidden, because the flag came back with the track; the
    // button image and the disabled list are checked apart from the saved data.
    EXPECT_EQ(row(1)->visibleImageName(), QStringLiteral("btn_view_off"));
    EXPECT_TRUE(row(1)->materialListView()->isDisable());

    OVUndoManager::defaultManager().redo();
    EXPECT_EQ(savedText(), QStringLiteral("0/0 0/0 A:0@0 D:1@0"));
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 | D:1"));
}

TEST_F(TrackCommandsTest, DeletingTheOnlyTrackLeavesAnEmptyV1AndUndoBringsItBack)
{
    open(ProjectBuilder().videos(0, {{"A", 2}, {"B", 3}}).transition(0, {0, 1}, 3, 3, {1}));
    const QString saved = savedText();
    OrbitView *only = row(0);
    ASSERT_TRUE(quiblet::test::madeOneUndoGroup(OVUndoManager::defaultManager(),
                                                [&] { only->menuAction(OrbitMenu::Delete); }));
    EXPECT_EQ(takeNotices(), QStringList{QStringLiteral("OrbitVariation delete 0")});
    // The row count is asserted first because rowsText() gives an empty string both for one empty
    // row and for no rows at all.
    ASSERT_EQ(m_rail->orbitViews().size(), 1u);
    // The row view is reused, not rebuilt, and the next line checks that it is bound to the track
    // now at index 0 of the project.
    EXPECT_EQ(row(0), only);
    EXPECT_EQ(row(0)->property(), m_project->orbits()[0]);
    EXPECT_EQ(rowsText(), QString());
    EXPECT_EQ(savedText(), QStringLiteral("0/0"));
    EXPECT_EQ(m_project->playDuration(), 0);

    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(savedText(), saved);
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 B:0"));
}

TEST_F(TrackCommandsTest, DeleteOnTheSelectedFocusedLabelDeletesTheTrack)
{
    open(threeTracks());
    // Keyboard focus needs an active window, and the focus checks and key events below rest on it.
    ASSERT_TRUE(quiblet::test::makeActive(m_window.get()));
    OrbitView *middle = row(1);
    QTest::mouseClick(middle, Qt::LeftButton, Qt::NoModifier, middle->indexLabel()->geometry().center());
    ASSERT_TRUE(middle->menu());
    EXPECT_TRUE(middle->isSelected());
    EXPECT_TRUE(middle->isHighlighted());
    middle->menu()->close();
    QCoreApplication::processEvents();
    // The selection stays with the focus once the menu is closed.
    EXPECT_TRUE(middle->isSelected());
    EXPECT_TRUE(middle->hasFocus());

    // A key of another view does nothing; Delete on the label deletes.
    QTest::keyClick(middle, Qt::Key_A);
    EXPECT_EQ(m_rail->orbitViews().size(), 3u);
    QTest::keyClick(middle, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(takeNotices(), QStringList{QStringLiteral("OrbitVariation delete 1")});
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 | D:1"));

    // A right click highlights while its menu is open; closing it without a
    // choice takes the highlight away.
    OrbitView *first = row(0);
    QTest::mouseClick(first, Qt::RightButton, Qt::NoModifier, first->indexLabel()->geometry().center());
    ASSERT_TRUE(first->menu());
    EXPECT_TRUE(first->isHighlighted());
    for (int tag : {0, 1, 2}) EXPECT_TRUE(first->menu()->actionWithTag(tag)) << tag;
    first->menu()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(first->isHighlighted());
    EXPECT_FALSE(first->isSelected());
}

TEST_F(TrackCommandsTest, HidingAndShowingWithUndo)
{
    // V2 holds the last-ending clip.
    open(ProjectBuilder().videos(0, {{"A", 2}}).videos(1, {{"B", 5}}));
    // B's end at 5 s sets the play duration, so hiding V2 has to change it: A ends at 2.
    ASSERT_DOUBLE_EQ(m_project->playDuration(), 5);
    struct State {
        const char *image;
        const char *tip;
        bool disabled;
        double duration;
    };
    // Checks the button, the clip list, its clip views, the play duration and the model together,
    // so that a command or undo that updates just some of them fails. The row is looked up afresh
    // on each call.
    const auto expectState = [&](const State &state) {
        OrbitView *second = row(1);
        EXPECT_EQ(second->visibleImageName(), QString::fromLatin1(state.image));
        EXPECT_EQ(second->visibleButton()->toolTip(), QString::fromLatin1(state.tip));
        MaterialListView *list = second->materialListView();
        EXPECT_EQ(list->isDisable(), state.disabled);
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(list->graphicsEffect());
        // A list without an opacity effect counts as fully opaque, since a shown track may carry
        // none.
        EXPECT_EQ(effect ? effect->opacity() : 1.0, state.disabled ? 0.5 : 1.0);
        for (MaterialView *view : list->materialViews()) {
            EXPECT_EQ(view->isDisable(), state.disabled);
            // Clips of a hidden track let mouse events pass through, so they cannot be clicked or
            // picked up.
            EXPECT_EQ(view->testAttribute(Qt::WA_TransparentForMouseEvents), state.disabled);
        }
        EXPECT_DOUBLE_EQ(m_project->playDuration(), state.duration);
        EXPECT_EQ(m_project->orbits()[1]->isInvisible(), state.disabled);
    };
    const State shown{"btn_view_on", "Hide", false, 5};
    const State hidden{"btn_view_off", "Show", true, 2};
    expectState(shown);

    ASSERT_TRUE(quiblet::test::madeOneUndoGroup(OVUndoManager::defaultManager(),
                                                [&] { row(1)->visibleButton()->click(); }));
    EXPECT_EQ(takeNotices(), QStringList{QStringLiteral("OrbitVariation invisible 1")});
    expectState(hidden);

    OVUndoManager::defaultManager().undo();
    // Undoing the hide posts the notice of the opposite command, not one of its own, and redo
    // posts the first notice again.
    EXPECT_EQ(takeNotices(), QStringList{QStringLiteral("OrbitVariation visible 1")});
    expectState(shown);
    OVUndoManager::defaultManager().redo();
    EXPECT_EQ(takeNotices(), QStringList{QStringLiteral("OrbitVariation invisible 1")});
    expectState(hidden);
    EXPECT_EQ(savedText(), QStringLiteral("0/0 1/0 A:0@0 B:1@0"));
}

TEST_F(TrackCommandsTest, ImportVideoAppendsTheChosenFilesInOrderAndSkipsUnreadableOnes)
{
    // The clip lengths expected below come from real files, so the FFmpeg services are installed
    // before the import reads them.
    FFmpegSourceMediaServices::install();
    const QString media = m_folder.filePath(QStringLiteral("media"));
    ASSERT_TRUE(QDir().mkpath(media));
    QStringList files;
    for (const QString &name : {QStringLiteral("first"), QStringLiteral("broken"), QStringLiteral("second"),
                                QStringLiteral("third")}) {
        const QString path = media + QLatin1Char('/') + name + QStringLiteral(".mp4");
        files << path;
        // The name ends in .mp4 but the content is plain text, so the file has to be turned down
        // on reading, not by its suffix.
        if (name == QLatin1String("broken")) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a movie");
            continue;
        }
        const auto made = quiblet::test::runTool(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
             QStringLiteral("-i"), QStringLiteral("testsrc=size=160x90:rate=25:duration=1"), QStringLiteral("-pix_fmt"),
             QStringLiteral("yuv420p"), path});
        ASSERT_TRUE(made.ok()) << made.err.toStdString();
    }
    open(ProjectBuilder().videos(0, {{"A", 2}}).videos(1, {{"B", 2}}));
    QStringList asked;
    // Takes the place of the file dialog: it records the title, the start folder and, as 1 or 0,
    // whether the suffixes match the supported types, then returns the prepared files. It captures
    // locals by reference, so it must not outlive this test body.
    shell::FileChooser::setReplacement(
        [&](QWidget *, const QString &title, const QStringList &suffixes, const QString &folder) {
            asked << title << folder << QString::number(suffixes == OVSource::supportedFileTypesWithMaterials());
            return files;
        });

    row(1)->menuAction(OrbitMenu::ImportVideo);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Import Video"), shell::FileChooser::downloadsFolder(),
                                  QStringLiteral("1")}));
    EXPECT_EQ(takeNotices(), (QStringList{QStringLiteral("VideoSourcesVariation Add first"),
                                          QStringLiteral("VideoSourcesVariation Add second"),
                                          QStringLiteral("VideoSourcesVariation Add third")}));
    // B ends at 2 s on V2, so the one-second clips start at 2, 3 and 4; the broken file leaves no
    // gap.
    EXPECT_EQ(savedText(), QStringLiteral("0/0 0/0 A:0@0 B:1@0 first:1@2 second:1@3 third:1@4"));
    // The toast names the file that was skipped.
    std::vector<CustomAlertView *> toasts;
    for (QWidget *child : m_window->findChildren<QWidget *>())
        if (auto *toast = dynamic_cast<CustomAlertView *>(child)) toasts.push_back(toast);
    ASSERT_EQ(toasts.size(), 1u);
    // The message may be wrapped over several lines, so they are joined before the search.
    EXPECT_TRUE(toasts.front()->messageLayout().lines.join(QLatin1Char(' ')).contains(QStringLiteral("broken.mp4")));

    // A cancelled chooser imports nothing.
    shell::FileChooser::setReplacement([](QWidget *, const QString &, const QStringList &, const QString &) {
        return QStringList();
    });
    row(0)->menuAction(OrbitMenu::ImportVideo);
    EXPECT_TRUE(takeNotices().isEmpty());
}
