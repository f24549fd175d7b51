// Clip views and clip rows on a track stack: moves (play time, the free
// interval, detached transitions), trims and cuts by pointer and keys,
// the menu by id under a translation, looks, speed, replacement, deletion,
// keyframe rows and the undo notices; each gesture one undo group that
// puts the whole track back.

#include "app/model/document/OrbitProperty.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/FilterDragRecord.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/preview/ClipMenuItem.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "app/shell/widgets/FileChooser.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "app/timeline/scale/BladeMarkRecord.h"
#include "app/tracks/clip/MaterialView.h"
#include "app/tracks/row/MaterialListView.h"
#include "app/tracks/stack/OrbitView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ShortcutEvent.h"
#include "tests/model/UndoExpectations.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/WindowFocus.h"
#include "tests/tracks/stack/TrackStackFixture.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTranslator>
#include <QtGui/QAction>
#include <QtGui/QDropEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

using quiblet::test::describeTransitions;
using quiblet::test::madeOneUndoGroup;
using quiblet::test::ProjectBuilder;
using quiblet::test::undoPostsExactly;
using quiblet::test::UndoNoticeLog;

namespace {

// A translation of the clip menu, as a translator of another language
// would give it.
class GermanMenu : public QTranslator {
public:
    // Only the clip menu's context and two of its texts are translated. For the rest the null
    // string makes Qt fall back to the source text, so the menu is a mix of both languages.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (QByteArray(context) != "ClipMenuItem") return {};
        if (QByteArray(sourceText) == "Delete") return QStringLiteral("Löschen");
        if (QByteArray(sourceText) == "Replace") return QStringLiteral("Ersetzen");
        return {};
    }
    // A QTranslator with no file loaded reports itself empty; this one has its texts in code, so
    // it must say otherwise.
    bool isEmpty() const override { return false; }
};

} // namespace

// The helpers read both sides of an edit: the project through clips() and the row through list()
// and viewOf(). They look things up afresh on each call, which matters after an undo or a reload,
// when a view pointer kept from before may no longer be the one on the row.
class ClipEditsTest : public TrackStackFixture {
protected:
    MaterialListView *list(int track = 0) const { return row(track)->materialListView(); }
    MaterialView *viewOf(const char *name, int track = 0) const { return list(track)->materialViewOfSource(named(name)); }
    QString clips(int track = 0) const { return quiblet::test::describeClips(*m_project, track); }
    // Posts the key as a notification instead of sending a key event, so the tests of Ctrl+B and
    // the bracket keys need no keyboard focus.
    void shortcut(int key, Qt::KeyboardModifiers modifiers)
    {
        platform::ShortcutEvent event;
        event.key = key;
        event.modifiers = modifiers;
        platform::NotificationCenter::defaultCenter().postNotification(platform::ShortcutEvent::kNotification,
                                                                       QVariant::fromValue(event));
    }
};

// The 1 s overlap of A and B makes C, saved at 10 s, play from 9 s. The view must sit at the play
// time while the saved start keeps the time without the overlap, so a move has to convert between
// the two.
TEST_F(ClipEditsTest, MovingAfterACrossFadeCountsInPlayTimeAndIsOneUndoGroup)
{
    open(ProjectBuilder().videos(0, {{"A", 5}, {"B", 5}, {"C", 3}}).transition(0, {0, 1}, 3, 3, {1.0}));
    // At 480 points per second the drag of 240 points below is 0.5 s.
    GeneralModel::shared().setWidthOfSeconds(480);
    m_rail->resetItemSize(QSizeF(480, 60), 48);
    MaterialView *c = viewOf("C");
    ASSERT_EQ(c->x(), 9 * 480);
    UndoNoticeLog log;
    ASSERT_TRUE(madeOneUndoGroup(OVUndoManager::defaultManager(), [&] { drag(c, QPointF(100, 30), {240}); }));
    EXPECT_EQ(savedText(), QStringLiteral("0/1 A:0@0 B:0@5 C:0@10.5"));
    // C now ends at 10.5 + 3 = 13.5 s, less the 1 s overlap: 12.5 s.
    EXPECT_EQ(savedValue(QStringLiteral("playDuration")), QStringLiteral("12.5"));
    EXPECT_EQ(c->x(), 9 * 480 + 240);
    EXPECT_FALSE(c->isHightlight()) << "a move of more than 10 points is no click";

    // This call performs the undo itself and compares the notices it posts; the lines after it
    // read the restored track.
    EXPECT_TRUE(undoPostsExactly(OVUndoManager::defaultManager(), log, {QStringLiteral("notice position C")}));
    EXPECT_EQ(clips(), QStringLiteral("A:0-5 B:5-10 C:10-13"));
    EXPECT_EQ(c->x(), 9 * 480);
}

// A step that would land on a neighbour is refused, while one that jumps right past it is held at
// the neighbour's edge. The cases keep these two apart.
TEST_F(ClipEditsTest, AMoveStaysInTheFreeIntervalAndAStepOntoAClipIsIgnored)
{
    struct Case {
        const char *what;
        ProjectBuilder project;
        std::initializer_list<double> steps;
        QString clips;
    };
    // Builds a new project for each case, as the cases before it have moved its clips.
    const auto threeClips = [] { return ProjectBuilder().clip(0, "A", 0, 2).clip(0, "B", 2.3, 2).clip(0, "C", 6, 2); };
    // B is 2 s long and C starts at 6 s, so B can start no later than 4 s: a step of 10 s ends
    // there. A step of 4.2 s to the left would put B at 0.3 s, before A, so it stops at A's end, 4
    // s.
    const Case cases[] = {
        {"a small step", threeClips(), {50}, QStringLiteral("A:0-2 B:2.8-4.8 C:6-8")},
        {"a step onto C is ignored, the free step before it kept", threeClips(), {50, 250},
         QStringLiteral("A:0-2 B:2.8-4.8 C:6-8")},
        {"steps into A are refused one by one", threeClips(), {-150, -100}, QStringLiteral("A:0-2 B:2.3-4.3 C:6-8")},
        {"one large step past C stops at C", threeClips(), {1000}, QStringLiteral("A:0-2 B:4-6 C:6-8")},
        {"one large step left past A stops at A's end",
         ProjectBuilder().clip(0, "A", 3, 1).clip(0, "B", 4.5, 2), {-420}, QStringLiteral("A:3-4 B:4-6")},
        {"the first clip never goes below 0", ProjectBuilder().clip(0, "B", 0.5, 2), {-200}, QStringLiteral("B:0-2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open(c.project);
        // 100 points in is well away from the edge zones of B's 200-point view, so the drag moves
        // the clip and doesn't trim it.
        drag(viewOf("B"), QPointF(100, 30), c.steps);
        EXPECT_EQ(clips(), c.clips);
    }
}

// Three kinds of link are on the track: A with B, B with C, and C's own tail. Moving C away from B
// may break just the middle one, since the others still have their clips where they need them.
TEST_F(ClipEditsTest, AGapDetachesBothTwoClipTransitionsAndUndoBringsThemBack)
{
    open(ProjectBuilder()
             .videos(0, {{"A", 3}, {"B", 3}, {"C", 3}, {"D", 3}})
             .transition(0, {0, 1}, 3, 1, {0.5, 0.5})
             .transition(0, {1, 2}, 3, 1, {0.5, 0.5})
             .transition(0, {2}, 2, 1, {0.5}));
    // Room after D; move C right: its gap before detaches both of its
    // two-clip transitions, its tail transition stays.
    const QString before = describeTransitions(*m_project, 0);
    UndoNoticeLog log;
    // D goes first, because it lies directly against C and would leave it no room. Both drags have
    // to end up in a single undo group, so that the one undo below puts both clips and the lost
    // transition back.
    ASSERT_TRUE(madeOneUndoGroup(OVUndoManager::defaultManager(), [&] {
        drag(viewOf("D"), QPointF(100, 30), {100});
        drag(viewOf("C"), QPointF(100, 30), {50});
    }));
    EXPECT_EQ(describeTransitions(*m_project, 0), QStringLiteral("3[0,1]=0.5,0.5 2[2]=0.5"));
    // The marker views must follow the model: one goes with the detached transition and comes back
    // with the undo.
    EXPECT_EQ(list()->transitionViews().size(), 2u);
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(describeTransitions(*m_project, 0), before);
    EXPECT_EQ(clips(), QStringLiteral("A:0-3 B:3-6 C:6-9 D:9-12"));
    EXPECT_EQ(list()->transitionViews().size(), 3u);
}

// A press 2 points inside either end of a 300-point view grabs that edge and trims it. Each case
// opens its own project, so the results don't build on each other.
TEST_F(ClipEditsTest, TrimsByPointerAreOneUndoGroupThatRestoresTheTrack)
{
    struct Case {
        const char *what;
        const char *clip;
        QPointF from;
        std::initializer_list<double> steps;
        QString after;
    };
    // B begins 1 s into its media and 1 s after A's end, so its head can go left by 1 s on both
    // counts, although the drag asks for 2 s. A's tail grows by 1 s and ends exactly on B's start
    // at 4 s. The narrowest view, 40 points, is 0.4 s here, hence B at 4 to 4.4.
    const Case cases[] = {
        {"the tail of A one second longer pushes B", "A", QPointF(298, 30), {100}, QStringLiteral("A:0-4 B:4-7")},
        {"the head of B left stops at A's end, held at its media start", "B", QPointF(2, 30), {-200},
         QStringLiteral("A:0-3 B:3-7")},
        {"the tail of B never narrower than 40 points", "B", QPointF(298, 30), {-400}, QStringLiteral("A:0-3 B:4-4.4")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open(ProjectBuilder().clip(0, "A", 0, 3).clip(0, "B", 4, 3).with("B", {{QStringLiteral("trimLocation"), 1.0}}));
        const QString before = clips();
        UndoNoticeLog log;
        MaterialView *view = viewOf(c.clip);
        ASSERT_TRUE(madeOneUndoGroup(OVUndoManager::defaultManager(), [&] { drag(view, c.from, c.steps); }));
        EXPECT_EQ(clips(), c.after);
        // Undoes the trim and expects one notice, which names the trimmed clip.
        EXPECT_TRUE(undoPostsExactly(OVUndoManager::defaultManager(), log,
                                     {QStringLiteral("notice halfBlade ") + QString::fromLatin1(c.clip)}));
        EXPECT_EQ(clips(), before);
        // A head trim also moves the media offset, which the start and end times alone wouldn't
        // show; the undo has to restore it as well.
        EXPECT_DOUBLE_EQ(named("B")->trimLocation(), 1.0);
    }
}

// Hovering sets a mark on the 0.1 s grid, and both the click and Ctrl+B cut at such a mark instead
// of at the raw pointer position. The test goes through hover, click, shortcut and undo in that
// order, each part building on the cuts before it.
TEST_F(ClipEditsTest, TheBladeCutsAtItsMarkAndNeverNearTheEnds)
{
    open(ProjectBuilder().clip(0, "A", 0, 2).clip(0, "B", 2, 4));
    GeneralModel::shared().setCurrentCursorType(4);
    QStringList marks;
    // The observer writes to a local list by reference, so it has to be removed before the test
    // returns.
    platform::NotificationCenter::defaultCenter().addObserver(this, timeline::kShowBladeMark,
                                                              [&](const platform::Notification &note) {
        marks << QString::number(timeline::BladeMarkRecord::fromVariant(note.object).offset);
    });
    MaterialView *b = viewOf("B");
    // Hover 123 points into B (at 3.23 s): the mark sits on 3.2 s.
    QTest::mouseMove(b, QPoint(123, 30));
    // A move without a button, handed directly to the view, so the hover doesn't depend on where
    // the real cursor is.
    QMouseEvent hover(QEvent::MouseMove, QPointF(123, 30), b->mapToGlobal(QPointF(123, 30)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &hover);
    ASSERT_TRUE(b->trimMarkView());
    EXPECT_EQ(b->trimMarkView()->width(), 2);
    // The mark is placed in the row's coordinates: B starts at 200 points and the offset of 123
    // rounds to 120, which gives 320.
    EXPECT_EQ(b->trimMarkView()->x(), 320);
    EXPECT_EQ(marks.last(), QStringLiteral("320"));

    // 20 points in: no cut; 31 points in: a cut at the mark (2.3 s, 0.3 s into B).
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    // The mark would be 0.2 s into B, more than the 0.1 s that isCutAllowed asks for, so it is a
    // separate limit near the clip's edge that refuses this click.
    EXPECT_EQ(m_project->videoMaterialAry().size(), 2u);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(31, 30));
    EXPECT_EQ(clips(), QStringLiteral("A:0-2 B:2-2.3 B:2.3-6"));
    // The click's event is over: its undo group closes.
    QCoreApplication::processEvents();

    // Ctrl+B at a mark 0.05 s from the end does nothing; at 1 s it cuts.
    MaterialView *tail = list()->materialViews().back();
    // Makes sure that the last view is the right-hand part of the cut; the offsets used below are
    // counted from its start.
    ASSERT_NEAR(tail->source()->startTime(), 2.3, 1e-6);
    QMouseEvent nearEnd(QEvent::MouseMove, QPointF(tail->width() - 4, 30), QPointF(), Qt::NoButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(tail, &nearEnd);
    // The shortcut carries no position, so it relies on the mark left by the hover just before it.
    shortcut(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(m_project->videoMaterialAry().size(), 3u);
    // 100 points into a part that starts at 2.3 s puts the mark at 3.3 s.
    QMouseEvent inside(QEvent::MouseMove, QPointF(100, 30), QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tail, &inside);
    shortcut(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(clips(), QStringLiteral("A:0-2 B:2-2.3 B:2.3-3.3 B:3.3-6"));
    // Each cut is one undo step that joins its parts, row and all.
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(clips(), QStringLiteral("A:0-2 B:2-2.3 B:2.3-6"));
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(clips(), QStringLiteral("A:0-2 B:2-6"));
    EXPECT_EQ(list()->materialViews().size(), 2u);
    platform::NotificationCenter::defaultCenter().removeObserver(this, timeline::kShowBladeMark);
}

// Ctrl+[ removes what lies before the mark and Ctrl+] what lies after it. Both need a hover first,
// since the mark is their only position.
TEST_F(ClipEditsTest, TheBracketKeysTrimAtTheMarkAsOneUndoStep)
{
    // With speed 2 and an offset of 1 s, a wrong conversion between clip time and media time shows
    // up in trimLocation.
    open(ProjectBuilder().clip(0, "A", 0, 4).with("A", {{QStringLiteral("trimLocation"), 1.0}, {QStringLiteral("speed"), 2.0}}));
    GeneralModel::shared().setCurrentCursorType(4);
    MaterialView *a = viewOf("A");
    QMouseEvent hover(QEvent::MouseMove, QPointF(150, 30), QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(a, &hover);
    UndoNoticeLog log;
    // Ctrl+[ cuts the first 1.5 s off: the media offset moves 3 s at speed 2.
    ASSERT_TRUE(madeOneUndoGroup(OVUndoManager::defaultManager(), [&] { shortcut(Qt::Key_BracketLeft, Qt::ControlModifier); }));
    EXPECT_EQ(clips(), QStringLiteral("A:1.5-4"));
    // 1.5 s of clip time is 3 s of media at speed 2, so the offset goes from 1 to 4.
    EXPECT_DOUBLE_EQ(named("A")->trimLocation(), 4.0);
    EXPECT_TRUE(undoPostsExactly(OVUndoManager::defaultManager(), log, {QStringLiteral("notice halfBlade A")}));
    EXPECT_EQ(clips(), QStringLiteral("A:0-4"));
    EXPECT_DOUBLE_EQ(named("A")->trimLocation(), 1.0);

    // The undo may have put a new view on the row, and the mark belongs to a hover, so both are
    // made again before the second shortcut.
    a = viewOf("A");
    QCoreApplication::sendEvent(a, &hover);
    shortcut(Qt::Key_BracketRight, Qt::ControlModifier);
    EXPECT_EQ(clips(), QStringLiteral("A:0-1.5"));
}

// The menu items carry an id in their data, and the actions are chosen by it. Looking them up by
// their text would fail as soon as the text is translated.
TEST_F(ClipEditsTest, TheMenuActsByIdUnderATranslationAndFromTheClipOverlay)
{
    GermanMenu german;
    // Installed before the right click, because the texts are taken when the menu is built.
    QCoreApplication::installTranslator(&german);
    open(ProjectBuilder().clip(0, "A", 0, 2).clip(0, "P", 2, 2, 2).clip(0, "B", 4, 2));
    MaterialView *p = viewOf("P");
    QTest::mouseClick(p, Qt::RightButton, Qt::NoModifier, QPoint(50, 30));
    ASSERT_TRUE(p->menu());
    QStringList ids;
    QAction *remove = nullptr;
    // Collects tag and id of each item in menu order and picks out the delete action by its id,
    // not by its text.
    for (QAction *action : p->menu()->actions()) {
        const QVariantMap record = action->data().toMap();
        ids << QStringLiteral("%1:%2").arg(record.value(QStringLiteral("tag")).toInt()).arg(record.value(QStringLiteral("id")).toString());
        if (record.value(QStringLiteral("id")) == QLatin1String("delete")) remove = action;
    }
    // A picture has no Speed: Replace is 4 and Delete 5.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("0:addTransitionAtStart"), QStringLiteral("1:addTransitionAtEnd"),
                                QStringLiteral("2:filter"), QStringLiteral("3:showKeyFrames"), QStringLiteral("4:replace"),
                                QStringLiteral("5:delete")}));
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->text(), QStringLiteral("Löschen"));
    // The right click also selects the clip, so the menu acts on the clip that is shown as
    // current.
    EXPECT_TRUE(p->isHightlight());
    EXPECT_EQ(m_project->currentSource(), named("P"));

    // The deletion is told only once the clip is gone from the project and the row.
    QStringList seen;
    const auto source = named("P");
    // The lambda looks at project and row at the moment of the notice. An observer that reloads on
    // this notice would otherwise still find the deleted clip.
    platform::NotificationCenter::defaultCenter().addObserver(this, VideoDataManager::kVideoSourcesVariation,
                                                              [&](const platform::Notification &) {
        const auto &all = m_project->allSources();
        seen << QStringLiteral("in project %1, in row %2")
                    .arg(std::find(all.begin(), all.end(), source) != all.end())
                    .arg(list()->materialViewOfSource(source) != nullptr);
    });
    // The deletion takes away the view that opened the menu, and the menu may go with it. The
    // QPointer turns null in that case, so the close below can't reach a deleted menu.
    const QPointer<QMenu> menu = p->menu();
    remove->trigger();
    // Comparing the whole list also checks that the notice comes exactly once.
    EXPECT_EQ(seen, QStringList{QStringLiteral("in project 0, in row 0")});
    // The later clip closes the gap: B moves from 4 s to 2 s, and the undo moves it back.
    EXPECT_EQ(clips(), QStringLiteral("A:0-2 B:2-4"));
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(clips(), QStringLiteral("A:0-2 P:2-4 B:4-6"));
    platform::NotificationCenter::defaultCenter().removeObserver(this, VideoDataManager::kVideoSourcesVariation);
    if (menu) menu->close();
    QCoreApplication::removeTranslator(&german);

    // Forwarded by the clip overlay: only the clip whose source it names.
    const QList<ClipMenuItem> items = ClipMenuItem::entries(*named("B"), false, false);
    // Every clip view could receive this notice, so the source inside it decides which one acts.
    // Item 3 is the one that shows the keyframes.
    platform::NotificationCenter::defaultCenter().postNotification(
        ClipMenuItem::kForwardNotification,
        QVariantMap{{ClipMenuItem::kSourceKey, QVariant::fromValue(named("B"))},
                    {ClipMenuItem::kMenuItemKey, items.at(3).record()}});
    EXPECT_TRUE(named("B")->isShowKeyFrames());
    EXPECT_FALSE(named("A")->isShowKeyFrames());
    EXPECT_EQ(list()->keyFrameHeight(), 80);
    // Start writes location 1.
    viewOf("A")->menuAction(QStringLiteral("addTransitionAtStart"));
    // The menu action doesn't add the transition at once; it stores the location for the next step
    // and shows a marker at the clip's left edge.
    EXPECT_EQ(GeneralModel::shared().willAddTransitionInfo().value(QStringLiteral("location")).toInt(), 1);
    ASSERT_TRUE(viewOf("A")->markerView());
    EXPECT_EQ(viewOf("A")->markerView()->x(), 0);
}

// The row's height depends on whether any of its clips shows keyframes, not on how many do. The
// second clip must not add another 80 points, and hiding one of two must not take them away.
TEST_F(ClipEditsTest, KeyframeRowsRaiseTheRowOnceAndTheLastOneLowersIt)
{
    open(ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}}).videos(1, {{"C", 2}}));
    OrbitView *first = row(0);
    const auto show = [&](const char *name, bool on) {
        viewOf(name)->menuAction(on ? QStringLiteral("showKeyFrames") : QStringLiteral("hideKeyFrames"));
    };
    show("A", true);
    // 60 points of clip, 80 of keyframes and 4 more that the row has without keyframes too, as the
    // 64 at the end shows.
    EXPECT_EQ(first->height(), 60 + 80 + 4);
    // The next track begins right below the first, so it has to be moved whenever the height
    // changes.
    EXPECT_EQ(row(1)->y(), 144);
    // The clips move down by the height of the keyframe area, which lies above them in the row.
    EXPECT_EQ(viewOf("A")->y(), 80);
    show("B", true);
    EXPECT_EQ(first->height(), 144);
    show("A", false);
    EXPECT_EQ(first->height(), 144);
    show("B", false);
    EXPECT_EQ(first->height(), 64);
    EXPECT_EQ(row(1)->y(), 64);
    EXPECT_EQ(viewOf("A")->y(), 0);

    // Ctrl+Alt+A toggles the selected clip's row only.
    auto *b = viewOf("B");
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(100, 30));
    // The current source follows a selecting click with a delay, so the test waits for it; the
    // shortcut acts on the selected clip.
    QTRY_COMPARE(m_project->currentSource(), named("B"));
    shortcut(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(named("B")->isShowKeyFrames());
    EXPECT_FALSE(named("A")->isShowKeyFrames());
}

// The payload alone decides whether the drag is accepted, the position of the drop decides which
// clip gets the look. A drop into the gap is accepted on entry and then changes no clip.
TEST_F(ClipEditsTest, LooksDroppedOnAClipAndNothingBetweenClips)
{
    open(ProjectBuilder().clip(0, "A", 0, 2).clip(0, "B", 3, 2));
    QMimeData mime;
    ASSERT_TRUE(FilterDragRecord(FilterDragRecord::Use::Filter, 7).writeToMimeData(mime));
    // x is in the scrolled document's points, while the events need the list's own coordinates,
    // hence the mapping. The enter event goes first, as in a real drag.
    const auto dropAt = [&](double x) {
        const QPointF at = list()->documentView()->mapTo(list(), QPointF(x, 30));
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list(), &drop);
    };
    dropAt(250); // between A and B
    EXPECT_EQ(named("A")->parameter()->filterType(), 0);
    EXPECT_EQ(named("B")->parameter()->filterType(), 0);
    // B covers 300 to 500 points, so 350 lies inside it.
    dropAt(350);
    EXPECT_EQ(named("B")->parameter()->filterType(), 7);
    EXPECT_TRUE(viewOf("B")->isHightlight());
    EXPECT_EQ(m_project->currentSource(), named("B"));
    // The drop also selects the clip, so B has the highlighted colours and the icons that go with
    // them, while A keeps its grey and has no filter tag.
    EXPECT_EQ(viewOf("B")->tag1ImageName(), QStringLiteral("ic_sound_on_black"));
    EXPECT_EQ(viewOf("B")->tag2ImageName(), QStringLiteral("ic_filter_on_black"));
    EXPECT_EQ(viewOf("B")->backgroundColor(), QColor(255, 195, 10));
    EXPECT_EQ(viewOf("B")->borderColor(), QColor(29, 192, 123));
    EXPECT_EQ(viewOf("A")->backgroundColor(), QColor(100, 100, 100));
    EXPECT_EQ(viewOf("A")->tag2ImageName(), QString());
}

// The notice comes after the clip itself has changed. The row's part is what follows from it:
// shifting the later clips by the offset and holding the transition parts to the new length.
TEST_F(ClipEditsTest, ASpeedNoticeShiftsLaterClipsAndCutsTransitionParts)
{
    open(ProjectBuilder()
             .videos(0, {{"A", 4}, {"B", 4}, {"C", 2}})
             .transition(0, {0, 1}, 3, 1, {0.5, 1.5})
             .videos(1, {{"D", 2}}));
    auto *a = dynamic_cast<OVVideoSource *>(named("A").get());
    auto *b = dynamic_cast<OVVideoSource *>(named("B").get());
    // Changed by hand before the notice: 4 s of media at speed 4 last 1 s, which makes the offset
    // 1 − 4 = −3.
    b->setSpeed(4);
    b->setDuration(1);
    platform::NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("ChangeSpeedNotification"),
        QVariantMap{{QStringLiteral("source"), QVariant::fromValue(named("B"))},
                    {QStringLiteral("info"), QVariantMap{{QStringLiteral("offset"), -3.0}}}});
    // C moves from 8 to 5 s, and B itself isn't shifted by its own offset.
    EXPECT_EQ(clips(), QStringLiteral("A:0-4 B:4-5 C:5-7"));
    // The part on B is cut from 1.5 to the clip's new 1 s; the part on A fits as before.
    EXPECT_EQ(describeTransitions(*m_project, 0), QStringLiteral("3[0,1]=0.5,1"));
    // The other track has no clip that changed speed, so it stays.
    EXPECT_EQ(clips(1), QStringLiteral("D:0-2"));
    // The label's colour tells the speed: red when faster than normal, blue when slower, white at
    // normal speed.
    EXPECT_EQ(viewOf("B")->timeLabel()->palette().color(QPalette::WindowText), QColor(0xFF, 0x3B, 0x30));
    a->setSpeed(0.5);
    // No notice is posted for A, so its label is refreshed directly.
    viewOf("A")->showSpeedState();
    EXPECT_EQ(viewOf("A")->timeLabel()->palette().color(QPalette::WindowText), QColor(0x00, 0x7A, 0xFF));
    EXPECT_EQ(viewOf("C")->timeLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(viewOf("C")->timeLabel()->text(), QStringLiteral("2.0s"));
}

// Goes through the dialog instead of a posted notice, so the new length, the shift of B and the
// keyframe times all have to come from the dialog's own path.
TEST_F(ClipEditsTest, TheSpeedDialogMovesLaterClipsAndRescalesKeyframes)
{
    open(ProjectBuilder().videos(0, {{"A", 4}, {"B", 2}}));
    // One keyframe in the middle of the 4 s clip, at 2 s. It has to stay in the middle when the
    // clip gets shorter.
    named("A")->parameter()->setRotateArray({QVariantMap{{QStringLiteral("time"), 2.0}, {QStringLiteral("value"), 10.0}}});
    MaterialView *a = viewOf("A");
    a->menuAction(QStringLiteral("speed"));
    ASSERT_TRUE(a->speedWindowCtrl());
    // The field takes a percentage: 200 is speed 2, which makes A's 4 s into 2 s and moves the
    // keyframe from 2 s to 1 s.
    quiblet::test::typeInto(a->speedWindowCtrl()->speedField(), QStringLiteral("200"));
    a->speedWindowCtrl()->okBtn()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(clips(), QStringLiteral("A:0-2 B:2-4"));
    EXPECT_DOUBLE_EQ(m_project->playDuration(), 4);
    EXPECT_DOUBLE_EQ(named("A")->parameter()->rotateArray().front().toMap().value(QStringLiteral("time")).toDouble(), 1);
    EXPECT_EQ(a->timeLabel()->palette().color(QPalette::WindowText), QColor(0xFF, 0x3B, 0x30));
    // The window is released some time after OK, so this waits instead of checking at once.
    QTRY_VERIFY(!a->speedWindowCtrl());
}

TEST_F(ClipEditsTest, ReplaceTakesOneFileAndUndoActsOnlyOnTheRowThatHoldsTheClip)
{
    FFmpegSourceMediaServices::install();
    const QString movie = m_folder.filePath(QStringLiteral("other.mp4"));
    // Generates a real 3 s movie, so the ffmpeg command has to be installed where the test runs.
    const auto made = quiblet::test::runTool(
        QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                   QStringLiteral("-i"), QStringLiteral("testsrc=size=160x90:rate=25:duration=3"),
                                   QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), movie});
    // Without the movie the rest would fail for an unrelated reason, so the test stops here and
    // prints the tool's own message.
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    open(ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}}).videos(1, {{"C", 2}}));
    // Takes the place of the file dialog, which would otherwise wait for a user, and answers with
    // the generated movie.
    shell::FileChooser::setReplacement([&](QWidget *, const QString &, const QStringList &, const QString &) {
        return QStringList{movie};
    });
    QStringList replaced;
    platform::NotificationCenter::defaultCenter().addObserver(this, MaterialView::kReplaceSourceNotification,
                                                              [&](const platform::Notification &note) {
        replaced << QFileInfo(note.object.value<ManyRailView::SourcePtr>()->filePath()).fileName();
    });
    UndoNoticeLog log;
    ASSERT_TRUE(madeOneUndoGroup(OVUndoManager::defaultManager(), [&] { viewOf("A")->menuAction(QStringLiteral("replace")); }));
    EXPECT_EQ(replaced, QStringList{QStringLiteral("other.mp4")});
    // The new clip takes A's place on the same track, and the row with C isn't touched, neither
    // here nor by the undo.
    EXPECT_EQ(rowsText(), QStringLiteral("other:0 B:0 | C:1"));
    // The replaced clip was a different source, so nothing may remain selected that is no longer
    // in the project.
    EXPECT_EQ(m_project->currentSource(), nullptr);
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 B:0 | C:1"));
    platform::NotificationCenter::defaultCenter().removeObserver(this, MaterialView::kReplaceSourceNotification);
}

// Three edits of different kinds are undone one after the other, and after each undo the rows must
// match the project again. Each undo restores the start state for the next part.
TEST_F(ClipEditsTest, UndoNoticesReachTheRowThatShowsTheClip)
{
    open(ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}}).videos(1, {{"C", 2}}));
    // A cut, undone: the row shows one clip again.
    ASSERT_TRUE(madeOneUndoGroup(OVUndoManager::defaultManager(), [&] { list()->bladeSource(named("A"), 1.0); }));
    // A in two parts and B make three views.
    EXPECT_EQ(list()->materialViews().size(), 3u);
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(list()->materialViews().size(), 2u);
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 B:0 | C:1"));

    // An added clip taken back leaves the row.
    const auto added = quiblet::test::makeSource("N", 1, 0, 1, 1);
    // Inserted on the second track, so the undo has to find the row that holds the new clip; the
    // first row must not change.
    ASSERT_TRUE(madeOneUndoGroup(OVUndoManager::defaultManager(),
                                 [&] { row(1)->insertMaterialSource(added, pointOnRow(1, 500)); }));
    // Reloads the rows from the project, so the text below shows what the project holds and not
    // just what the insertion put on the row.
    m_rail->setVideoData(m_project);
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 B:0 | C:1 N:1"));
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 B:0 | C:1"));

    // A transition taken back: its marker goes on every row.
    const auto transition = std::make_shared<OrbitTransition>();
    transition->setMaterialIndexs({0});
    transition->setLocation(OrbitTransition::Tail);
    transition->setTransitionType(1);
    ASSERT_TRUE(madeOneUndoGroup(OVUndoManager::defaultManager(), [&] {
        // The undo step is recorded before the transition is added, both in the same group, and
        // the row then builds its marker from the project.
        OVUndoManager::defaultManager().backupAddTransition(transition, m_project->orbits()[0]);
        m_project->addTransition(m_project->orbits()[0], transition);
        list()->resetTransition();
    }));
    EXPECT_EQ(list()->transitionViews().size(), 1u);
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(list()->transitionViews().size(), 0u);
}

// Runs through what a click, a key or a drag does to a clip under the different tools. The tool
// set last stays in force for the steps after it, so the order of the parts matters.
TEST_F(ClipEditsTest, AClickSelectsAndTheCurrentSourceFollows)
{
    open(ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}}));
    MaterialView *a = viewOf("A");
    QTest::mouseClick(a, Qt::LeftButton, Qt::NoModifier, QPoint(100, 30));
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(a->isHightlight());
    // Selecting tells the project with a delay, so this check waits, while the deselecting click
    // below has to clear the current source at once.
    QTRY_COMPARE(m_project->currentSource(), named("A"));
    QTest::mouseClick(a, Qt::LeftButton, Qt::NoModifier, QPoint(100, 30));
    // A second click on a selected clip takes the selection back.
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(m_project->currentSource(), nullptr);
    // Delete on the focused, selected clip deletes it (and undo brings it back).
    ASSERT_TRUE(quiblet::test::makeActive(m_window.get()));
    // The click before this one deselected the clip, so it is selected again; Delete needs both
    // the selection and the keyboard focus, and focus needs an active window.
    QTest::mouseClick(a, Qt::LeftButton, Qt::NoModifier, QPoint(100, 30));
    QTRY_VERIFY(a->hasFocus());
    QTest::keyClick(a, Qt::Key_Delete);
    // B closes the gap and starts at 0.
    EXPECT_EQ(clips(), QStringLiteral("B:0-2"));
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(clips(), QStringLiteral("A:0-2 B:2-4"));
    // The timeline reloads the rows on the undo's sources variation.
    m_rail->setVideoData(m_project);
    // The reload may have replaced the views, so the old pointer must not be used any more.
    a = viewOf("A");
    ASSERT_TRUE(a);
    // The position tool moves from the edge zones too; the trim tool moves nothing.
    GeneralModel::shared().setCurrentCursorType(3);
    // 195 is 5 points from the right end of a 200-point view. With this tool the clip keeps its 2
    // s and moves, from 2 to 3 s.
    drag(viewOf("B"), QPointF(195, 30), {100});
    EXPECT_EQ(clips(), QStringLiteral("A:0-2 B:3-5"));
    GeneralModel::shared().setCurrentCursorType(2);
    // Pressed in the middle of the clip, away from the edges, so this tool has nothing to trim and
    // the clip stays.
    drag(viewOf("B"), QPointF(100, 30), {100});
    EXPECT_EQ(clips(), QStringLiteral("A:0-2 B:3-5"));
    // The workspace's Delete item names the clip to delete.
    platform::NotificationCenter::defaultCenter().postNotification(MaterialView::kRemoveSourceNotification,
                                                                   QVariant::fromValue(named("B")));
    // The notice names B while nothing needs to be selected, so the source inside it decides what
    // goes.
    EXPECT_EQ(clips(), QStringLiteral("A:0-2"));
    // A clip carried between the tracks passes over the clip views.
    GeneralModel::shared().setIsSourceMoveTrack(true);
    // With this attribute Qt passes mouse events on to the widget underneath, so the row gets them
    // while a clip is being carried. It has to be cleared again afterwards, or the clips could no
    // longer be clicked.
    EXPECT_TRUE(a->testAttribute(Qt::WA_TransparentForMouseEvents));
    GeneralModel::shared().setIsSourceMoveTrack(false);
    EXPECT_FALSE(a->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The zoom tool takes nothing.
    GeneralModel::shared().setCurrentCursorType(5);
    // Both a click and a drag are tried, as selecting and moving are separate reactions and this
    // tool has to suppress both.
    QTest::mouseClick(a, Qt::LeftButton, Qt::NoModifier, QPoint(100, 30));
    drag(a, QPointF(100, 30), {100});
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(clips(), QStringLiteral("A:0-2"));
}
