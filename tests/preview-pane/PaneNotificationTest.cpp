// The pane's side of the project: refreshing only when the time moved more
// than 0.01 s from the stack's, the current source's selection, the
// notifications it handles ("VideoSourcesVariation", "OrbitVariation",
// "UpdatePreview", "ReplaceSourceNotification"), the edits it makes and
// posts, and its context menu by entry id.

#include "app/annotations/item/AnnotationItemBaseView.h"
#include "app/annotations/item/AnnotationView.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "tests/preview-pane/PaneHarness.h"

#include <QtTest/QTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <vector>

namespace {

using quiblet::test::PaneHarness;
using quiblet::test::ProjectBuilder;
using quiblet::test::screenshotOf;
using quiblet::test::sourceNamed;
using SourcePtr = std::shared_ptr<OVSource>;

const QString kVariation = QStringLiteral("VideoSourcesVariation");

// Two tracks with a clip each, and three annotations that the tests look up by name. P and T get a
// box on the annotation layer; M is a sound and gets none.
ProjectBuilder fullProject()
{
    ProjectBuilder builder;
    builder.clip(0, "A", 0, 4);
    builder.clip(1, "B", 0, 4);
    builder.annotation("P", 0, 6, 2);
    builder.annotation("T", 0, 6, 4);
    builder.annotation("M", 0, 6, 3, {{QStringLiteral("filePath"), QStringLiteral("/nonexistent/m.wav")}});
    return builder;
}

// Every post of one notification name while it lives.
class PostLog {
public:
    // The observer is registered under this object's address and its callback writes into the
    // object, so the destructor has to remove it. Posts are kept in the order in which they reach
    // the log, which for nested posts is not the order in which they were made.
    explicit PostLog(const QString &name)
    {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, name, [this](const platform::Notification &note) { posts.push_back(note.object.toMap()); });
    }
    ~PostLog() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
    std::vector<QVariantMap> posts;
};

void post(const QString &name, const QVariant &object = {})
{
    platform::NotificationCenter::defaultCenter().postNotification(name, object);
}

// The list's element type turns a sticker's pointer into a SourcePtr before it is wrapped, so a
// receiver can take each entry out as a SourcePtr whatever kind of source it is.
QVariant sources(std::initializer_list<SourcePtr> list)
{
    QVariantList out;
    for (const SourcePtr &source : list) out << QVariant::fromValue(source);
    return out;
}

// Makes a picture source that belongs to no project yet. Image type 0 is a sticker, 1 a sketch and
// 2 a track picture, as the rows of AddRecordsByKind use them. The file does not exist, so the
// tests rest on the records alone.
std::shared_ptr<OVImageSource> sticker(const char *name, qint32 imageType = 0, bool gif = false)
{
    std::shared_ptr<OVImageSource> source = OVImageSource::init();
    source->setTagName(QString::fromUtf8(name));
    source->setFilePath(QStringLiteral("/nonexistent/%1.%2").arg(QString::fromUtf8(name), gif ? "gif" : "png"));
    source->setImageType(imageType);
    source->setIsGif(gif);
    source->setDuration(3);
    return source;
}

// Finds the layer's box by the identity of its source. Null means that the source has no box,
// which the tests use to check that something is absent.
annotations::AnnotationItemBaseView *itemOf(PlayPreviewView &pane, const SourcePtr &source)
{
    for (annotations::AnnotationItemBaseView *item : pane.annotationView()->items())
        if (item->source() == source) return item;
    return nullptr;
}

TEST(PaneRefresh, OnlyATimeMoreThanAHundredthFromTheStacksRefreshes)
{
    struct Row {
        const char *name;
        double offset;
        bool refreshes;
    };
    // The offsets lie on both sides of the 0.01 s limit, earlier as well as later, so the distance
    // has to be taken without its sign.
    const std::vector<Row> rows = {
        {"0.005 later", 0.005, false}, {"0.005 earlier", -0.005, false}, {"0.011 later", 0.011, true},
        {"0.011 earlier", -0.011, true}, {"a second later", 1.0, true},
    };
    for (const Row &row : rows) {
        PaneHarness harness(fullProject());
        // Brings the stack to 1.0 s, the time from which the second move is measured. The
        // delegate's record and the view logs are cleared afterwards, so that only the second move
        // counts.
        harness.project().setCurrentTime(1.0);
        ASSERT_DOUBLE_EQ(harness.pane().playView()->currentTime(), 1.0);
        harness.delegate().times.clear();
        for (auto *view : harness.stack()) view->calls.clear();

        harness.project().setCurrentTime(1.0 + row.offset);
        // After a skipped refresh the stack, the layer and the track views all remain at 1.0 and
        // the delegate hears nothing. For 0.011 s they all go to 1.011 with one report.
        const double expected = row.refreshes ? 1.0 + row.offset : 1.0;
        EXPECT_DOUBLE_EQ(harness.pane().playView()->currentTime(), expected) << row.name;
        EXPECT_DOUBLE_EQ(harness.pane().annotationView()->currentTime(), expected) << row.name;
        for (auto *view : harness.stack()) EXPECT_DOUBLE_EQ(view->time, expected) << row.name;
        EXPECT_EQ(harness.delegate().times.size(), row.refreshes ? 1u : 0u) << row.name;
    }
}

TEST(PaneRefresh, AttachingAProjectRefreshesAtOnceUnlessTheTimesAgree)
{
    ProjectBuilder builder = fullProject();
    PaneHarness harness(builder, false);
    // The time changes before the pane knows the project, so the single report of 2.0 below can
    // come only from attaching.
    harness.project().setCurrentTime(2.0);
    EXPECT_TRUE(harness.delegate().times.empty()); // not attached yet
    harness.pane().setVideoDataManger(harness.sharedProject());
    EXPECT_EQ(harness.delegate().times, std::vector<double>{2.0});
}

TEST(PaneSelection, TheCurrentSourceSelectsOnlyTheViewShowingItAndSoundIsSkipped)
{
    PaneHarness harness(fullProject());
    VideoDataManager &project = harness.project();
    const SourcePtr a = sourceNamed(project, "A");
    const SourcePtr b = sourceNamed(project, "B");
    const SourcePtr p = sourceNamed(project, "P");
    const SourcePtr t = sourceNamed(project, "T");
    const SourcePtr m = sourceNamed(project, "M");
    const auto views = harness.stack();
    ASSERT_EQ(views.size(), 2u);
    // The recording views show what a test tells them to. Setting this by hand gives the pane
    // something to compare the current source with.
    views[0]->shown = a;
    views[1]->shown = b;
    PlayPreviewView &pane = harness.pane();
    ASSERT_TRUE(itemOf(pane, p) && itemOf(pane, t));
    EXPECT_FALSE(itemOf(pane, m)); // sounds have no box

    project.setCurrentSource(a);
    EXPECT_TRUE(views[0]->selected);
    EXPECT_FALSE(views[1]->selected);
    EXPECT_EQ(pane.currentSource(), a);

    // Selecting an annotation must also drop the selection of the track view. A gesture type of 1
    // marks the selected box and 0 an unselected one.
    project.setCurrentSource(t);
    EXPECT_FALSE(views[0]->selected);
    EXPECT_EQ(pane.annotationView()->currentItemView(), itemOf(pane, t));
    EXPECT_EQ(itemOf(pane, t)->gestureType(), 1);
    EXPECT_EQ(itemOf(pane, p)->gestureType(), 0);

    // An audio clip changes nothing.
    project.setCurrentSource(m);
    // The pane takes M as its current source, yet the box of T stays marked. The next step
    // therefore has to clear T even though T was not the source selected just before.
    EXPECT_EQ(itemOf(pane, t)->gestureType(), 1);
    EXPECT_EQ(pane.currentSource(), m);

    project.setCurrentSource(p);
    EXPECT_EQ(itemOf(pane, t)->gestureType(), 0);
    EXPECT_EQ(itemOf(pane, p)->gestureType(), 1);

    project.setCurrentSource(nullptr);
    EXPECT_EQ(itemOf(pane, p)->gestureType(), 0);
    for (auto *view : views) EXPECT_FALSE(view->selected);
}

TEST(PaneSelection, AClickOnTheEmptyPaneDeselects)
{
    PaneHarness harness(fullProject());
    const SourcePtr t = sourceNamed(harness.project(), "T");
    harness.project().setCurrentSource(t);
    // Something has to be selected first, or the checks after the click would hold without it.
    ASSERT_TRUE(harness.pane().annotationView()->currentItemView());
    QTest::mouseClick(&harness.pane(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(harness.project().currentSource());
    EXPECT_FALSE(harness.pane().annotationView()->currentItemView());
}

TEST(PaneSelection, SelectingFromTheLayerAlwaysShowsAChange)
{
    PaneHarness harness(fullProject());
    const SourcePtr t = sourceNamed(harness.project(), "T");
    harness.project().setCurrentSource(t);
    int changes = 0;
    // T is current already, and counting the signals shows that the pane does more than set the
    // same source again: it goes through null, which makes two changes.
    QObject::connect(&harness.project(), &VideoDataManager::currentSourceChanged, [&] { ++changes; });
    harness.pane().annotationViewDidSeleteAnnotation(harness.pane().annotationView(), t);
    EXPECT_EQ(changes, 2); // none, then the source again
    EXPECT_EQ(harness.project().currentSource(), t);
    // The counterpart clears the current source, even though the call names T.
    harness.pane().playViewDisSeleteAnnotation(harness.pane().playView(), t);
    EXPECT_FALSE(harness.project().currentSource());
}

// Adds a log of tracked events to the harness. The trackers are static and the callback holds this
// fixture's address, so the destructor replaces them with empty ones before the fixture goes away.
class PaneVariation : public ::testing::Test {
protected:
    PaneVariation()
        : harness(fullProject())
    {
        GeneralModel::setTrackers(
            [this](const QString &category, const QString &action, const QString &label, const QVariant &) {
                events << QStringLiteral("%1/%2/%3").arg(category, action, label);
            },
            {});
    }
    ~PaneVariation() override { GeneralModel::setTrackers({}, {}); }

    qsizetype annotationCount() { return qsizetype(harness.project().annotationsAry().size()); }
    bool onLayer(const SourcePtr &source) { return itemOf(harness.pane(), source) != nullptr; }
    // Tells whether at least one track view was reloaded since the last call, and empties all the
    // logs as it reads them. Tests therefore also call it just to start afresh, and a second call
    // in a row gives false.
    bool stackReloaded()
    {
        bool reloaded = false;
        for (auto *view : harness.stack()) {
            reloaded = reloaded || view->calls.contains(QStringLiteral("reloadData"));
            view->calls.clear();
        }
        return reloaded;
    }

    PaneHarness harness;
    QStringList events;
};

TEST_F(PaneVariation, AGifAddedWithIsNotificationIsAddedThroughTheLayerAndMovesTimeOneSecond)
{
    harness.project().setCurrentTime(2.0);
    const auto gif = sticker("G", 0, true);
    PostLog log(kVariation);
    // With isNotification the pane is asked to add the source to the project itself. The time then
    // moves from 2.0 to 3.0; for a GIF posted without the flag the step is 0.5 s, as the last row
    // of AddRecordsByKind shows.
    post(kVariation, QVariantMap{{"operation", "Add"}, {"sources", sources({gif})}, {"isNotification", true}});
    EXPECT_DOUBLE_EQ(harness.project().currentTime(), 3.0);
    const auto &list = harness.project().annotationsAry();
    EXPECT_NE(std::find(list.begin(), list.end(), gif), list.end());
    EXPECT_TRUE(onLayer(gif));
    EXPECT_EQ(events, QStringList{QStringLiteral("Effect/Success/Effect_Success_MotionSticker_gav3")});
    // The post the test made and the pane's own (delivered inside the
    // first, so it arrives first), which the pane did not handle.
    ASSERT_EQ(log.posts.size(), 2u);
    const QVariantMap &own = log.posts[0];
    EXPECT_EQ(own.value("operation").toString(), QStringLiteral("Add"));
    EXPECT_EQ(own.value("sources").toList().value(0).value<SourcePtr>(), SourcePtr(gif));
    // The missing flag marks the pane's own post as the report of a finished addition. With the
    // flag it would read as another request to add the same source.
    EXPECT_FALSE(own.contains("isNotification"));
    EXPECT_TRUE(log.posts[1].contains("isNotification"));
}

TEST_F(PaneVariation, AddRecordsByKind)
{
    struct Row {
        const char *name;
        std::shared_ptr<OVImageSource> source;
        QString type;
        bool isNotification;
        bool addedToProject;
        bool onLayer;
        double timeStep;
    };
    // The rows called "already in the project" leave out isNotification, which is how a record
    // says so; the test itself does not put those stickers in. That is why S1 has onLayer true and
    // addedToProject false, and is expected to be off the layer once the reload is done.
    const std::vector<Row> rows = {
        {"sticker already in the project", sticker("S1"), QString(), false, false, true, 0},
        {"sticker to add", sticker("S2"), QString(), true, true, true, 0},
        {"undo's record puts nothing on the layer", sticker("S3"), QStringLiteral("ondo"), true, false, false, 0},
        {"a sketch is not the pane's", sticker("K", 1), QString(), true, false, false, 0},
        {"a track picture is not the pane's", sticker("R", 2), QString(), true, false, false, 0},
        {"a GIF already in the project", sticker("G2", 0, true), QString(), false, false, true, 0.5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // All rows run on one project, so counts and times are compared as differences from these
        // values. S2, for example, stays in the project for the rows after it.
        const qsizetype before = annotationCount();
        const double time = harness.project().currentTime();
        stackReloaded();
        QVariantMap record{{"operation", "Add"}, {"sources", sources({row.source})}};
        if (!row.type.isEmpty()) record.insert("type", row.type);
        if (row.isNotification) record.insert("isNotification", true);
        post(kVariation, record);
        EXPECT_EQ(annotationCount(), before + (row.addedToProject ? 1 : 0));
        // The layer reloads from the project at the end: a source put on it
        // stays only when the project holds it.
        EXPECT_EQ(onLayer(row.source), row.onLayer && row.addedToProject);
        EXPECT_NEAR(harness.project().currentTime() - time, row.timeStep, 1e-9);
        // The track views reload for each kind of record, including those for which the pane adds
        // nothing.
        EXPECT_TRUE(stackReloaded());
    }
}

TEST_F(PaneVariation, DeleteTakesTheSourceOffTheLayerWithoutACallBack)
{
    const SourcePtr p = sourceNamed(harness.project(), "P");
    ASSERT_TRUE(onLayer(p));
    // Whoever posts a deletion has removed the source already.
    harness.project().removeSource(p);
    PostLog log(kVariation);
    post(kVariation, QVariantMap{{"operation", "Delete"}, {"sources", sources({p})}});
    EXPECT_FALSE(onLayer(p));
    // The one entry is the test's own post. If taking the box off the layer reported a deletion in
    // turn, there would be a second.
    EXPECT_EQ(log.posts.size(), 1u);
    EXPECT_TRUE(stackReloaded());
}

TEST_F(PaneVariation, OtherOperationsAndEmptyListsStillReload)
{
    // Neither an operation the pane has no special handling for nor a record without fields may
    // stop the reload at the end.
    post(kVariation, QVariantMap{{"operation", "Move"}, {"sources", sources({})}});
    EXPECT_TRUE(stackReloaded());
    post(kVariation, QVariantMap{});
    EXPECT_TRUE(stackReloaded());
}

TEST_F(PaneVariation, DeletingAClipFromItsOverlayRecordsUndoRemovesAndPostsOnce)
{
    const SourcePtr a = sourceNamed(harness.project(), "A");
    // Selected first, because the deletion also has to drop the current source when it is the clip
    // being deleted.
    harness.project().setCurrentSource(a);
    PostLog log(kVariation);
    harness.pane().playViewDeleteAnnotation(harness.pane().playView(), a);
    EXPECT_FALSE(harness.project().currentSource());
    EXPECT_FALSE(sourceNamed(harness.project(), "A"));
    EXPECT_TRUE(OVUndoManager::defaultManager().manager()->canUndo());
    // Here the pane makes the deletion itself, so it has to announce it, and exactly once.
    ASSERT_EQ(log.posts.size(), 1u);
    EXPECT_EQ(log.posts[0].value("operation").toString(), QStringLiteral("Delete"));
    // The undo manager is shared by all tests; the recorded deletion must not outlast this
    // project.
    OVUndoManager::defaultManager().clearVideoDataActions();
}

TEST_F(PaneVariation, OrbitVariationReachesTheStackByType)
{
    // A copy of the two tracks, taken before the insertion, so that it can be put back below to
    // stand for a deletion. In each step the project changes first and the post follows, since the
    // record carries only a type and an index.
    auto orbits = harness.project().orbits();
    harness.project().insertOrbitWithIndex(0);
    post(QStringLiteral("OrbitVariation"), QVariantMap{{"type", "add"}, {"index", 0}});
    EXPECT_EQ(harness.stack().size(), 3u);
    // An unknown type leaves the stack at three views.
    post(QStringLiteral("OrbitVariation"), QVariantMap{{"type", "sideways"}, {"index", 0}});
    EXPECT_EQ(harness.stack().size(), 3u);
    harness.project().setOrbits(orbits);
    post(QStringLiteral("OrbitVariation"), QVariantMap{{"type", "delete"}, {"index", 0}});
    EXPECT_EQ(harness.stack().size(), 2u);
    // The remaining views are numbered anew from the bottom: after index 0 is deleted, the former
    // 1 and 2 become 0 and 1.
    for (std::size_t i = 0; i < harness.stack().size(); ++i) EXPECT_EQ(harness.stack()[i]->orbitIndex(), int64_t(i));
    // The flag is set on the track, and the post only says where to look; the view of track 1 is
    // then hidden but stays in the stack.
    harness.project().orbits()[1]->setIsInvisible(true);
    post(QStringLiteral("OrbitVariation"), QVariantMap{{"type", "invisible"}, {"index", 1}});
    EXPECT_TRUE(harness.stack()[1]->isHidden());
}

TEST_F(PaneVariation, UpdateAndReplaceNoticesReloadTheTrackViews)
{
    for (const char *name : {"UpdatePreview", "ReplaceSourceNotification"}) {
        // Empties the logs, so that a reload caused by the previous name cannot count for this
        // one.
        stackReloaded();
        post(QString::fromUtf8(name));
        EXPECT_TRUE(stackReloaded()) << name;
    }
    // Undone and redone edits of the clips reload too; others do not.
    const struct {
        const char *action;
        bool reloads;
    } undos[] = {{"halfBlade", true}, {"position", true}, {"blade", true}, {"transition", true},
                 {"adjustLayer", true}, {"filter", true}, {"projectColor", false}, {"KeyFrames", false}};
    for (const auto &undo : undos) {
        stackReloaded();
        post(QStringLiteral("UndoManagerNotification"), QVariantMap{{"action", QString::fromUtf8(undo.action)}});
        // Checked in both directions: the first six actions must reload the track views, while
        // "projectColor" and "KeyFrames" must leave them alone.
        EXPECT_EQ(stackReloaded(), undo.reloads) << undo.action;
    }
}

// Track 1 shows A going out and B coming in; track 0 shows nothing.
TEST(PaneScreenshot, EachClipsOwnFrameFromTheViewShowingItOrNone)
{
    PaneHarness harness(fullProject());
    const SourcePtr a = sourceNamed(harness.project(), "A");
    const SourcePtr b = sourceNamed(harness.project(), "B");
    const auto filled = [](Qt::GlobalColor colour) {
        QImage frame(4, 4, QImage::Format_ARGB32_Premultiplied);
        frame.fill(colour);
        return frame;
    };
    // Only A is set as the clip the view shows, while frames are stored for both. The row for B
    // thus checks that the pane also finds a clip that is coming in, not just the one a view names
    // as shown.
    harness.stack()[1]->shown = a;
    harness.stack()[1]->frames.insert(a.get(), filled(Qt::red));
    harness.stack()[1]->frames.insert(b.get(), filled(Qt::blue));
    struct Row {
        const char *name;
        SourcePtr clip;
        QImage expected;
    };
    const Row rows[] = {
        {"the clip going out", a, filled(Qt::red)},
        {"the clip coming in", b, filled(Qt::blue)},
        {"a clip no view shows", sourceNamed(harness.project(), "P"), QImage()},
        {"no clip", nullptr, QImage()},
    };
    for (const Row &row : rows) EXPECT_EQ(screenshotOf(harness.pane(), row.clip), row.expected) << row.name;
}

TEST(PaneMenu, EntriesByIdMakeTheirSourcesCurrentFitAndOpenTheColourPanel)
{
    PaneHarness harness(fullProject());
    PlayPreviewView &pane = harness.pane();
    // Moves the pane away from the screen's origin. Otherwise a place in the window and its screen
    // coordinates could be the same, and the checks of the panel's position could not tell them
    // apart.
    pane.move(120, 80);
    QMenu *menu = pane.contextMenuAt(QPoint(30, 40));
    QStringList ids;
    for (QAction *action : menu->actions()) {
        // Entries are compared by the id in their data and not by their visible text. The mark ">"
        // is put before the entries of a submenu, so the list also shows the nesting.
        ids << action->data().toString();
        if (action->menu())
            for (QAction *inner : action->menu()->actions()) ids << QStringLiteral(">") + inner->data().toString();
    }
    EXPECT_EQ(ids, (QStringList{"New", ">Text", ">Brush", "Auto Fit", "Background"}));
    // The menu is the caller's to delete.
    delete menu;

    // The text and brush entries make a new source current without adding it to the project, so
    // this count must be the same after both.
    const qsizetype before = qsizetype(harness.project().annotationsAry().size());
    pane.menuAction(PlayPreviewView::kMenuText, QPoint(30, 40));
    ASSERT_TRUE(harness.project().currentSource());
    EXPECT_EQ(harness.project().currentSource()->sourceType(), OVSource::TypeText);
    pane.menuAction(PlayPreviewView::kMenuBrush, QPoint(30, 40));
    // The cast gives null for a source that is not a picture, which also shows that the brush
    // entry has replaced the text source made just before.
    auto sketch = std::dynamic_pointer_cast<OVImageSource>(harness.project().currentSource());
    ASSERT_TRUE(sketch);
    EXPECT_EQ(sketch->imageType(), 1);
    EXPECT_EQ(qsizetype(harness.project().annotationsAry().size()), before);

    pane.menuAction(PlayPreviewView::kMenuAutoFit, QPoint());
    for (auto *view : harness.stack()) EXPECT_TRUE(view->calls.contains(QStringLiteral("autoFitFrame")));

    QColorDialog panel;
    // The pane opens the panel it is given here, so the test can look at its visibility and place
    // directly.
    pane.setColorPanel(&panel);
    pane.menuAction(PlayPreviewView::kMenuBackground, QPoint(30, 40));
    EXPECT_EQ(GeneralModel::shared().colorPickerScenario(), 3);
    EXPECT_TRUE(panel.isVisible());
    // Screen coordinates of the press, not its place in the window.
    EXPECT_EQ(panel.pos(), pane.mapToGlobal(QPoint(30, 40)));
    EXPECT_NE(panel.pos(), QPoint(30, 40));
    panel.hide();
    // The scenario lives in the shared model and would otherwise stay at 3 for later tests.
    GeneralModel::shared().setColorPickerScenario(0);
}

} // namespace
