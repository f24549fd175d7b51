// The clip overlay: its menu for each kind of clip, the keys, drags by
// gesture, and the mask over the part of the still frame outside the canvas.
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/preview/PlayItemView.h"
#include "app/preview/PlayItemViewDelegate.h"
#include "platform/ui/ShortcutEvent.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/preview-overlay/OverlayTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

using namespace overlaytest;
using quiblet::test::ProjectBuilder;

namespace {

// Names of the notifications these tests exchange with the overlay: key input goes in through the
// first, menu choices come out through the other two. The strings have to match those the views
// use, since a name nobody observes or posts just leaves the logs empty.
const QString kPressShortcuts = QStringLiteral("pressShortcuts");
const QString kFilterSource = QStringLiteral("FilterSource");
const QString kRightSelected = QStringLiteral("willRightSeletedViewerNotification");

// Counts what the overlays report and acts on none of it, so a clip stays in the project after a
// delete request. One instance serves every overlay of a test, so a count does not tell which
// overlay reported; tests compare differences or totals.
struct CountingDelegate : PlayItemViewDelegate {
    void playItemViewMouseDragged(PlayItemView &, QGraphicsSceneMouseEvent *) override { ++dragged; }
    void playItemViewMouseUp(PlayItemView &, QGraphicsSceneMouseEvent *event) override
    {
        ++mouseUps;
        // A mouse up without an event is how the overlay reports a finished key nudge, so these
        // are counted apart from real releases.
        nullUps += event ? 0 : 1;
    }
    void annotationItemBaseViewDeleteAnnotation(PlayItemView &, const std::shared_ptr<OVSource> &) override
    {
        ++deletes;
    }
    void annotationItemBaseViewDisSeleteAnnotation(PlayItemView &, const std::shared_ptr<OVSource> &) override
    {
        ++deselects;
    }
    int dragged = 0, mouseUps = 0, nullUps = 0, deletes = 0, deselects = 0;
};

// Scale 0.5, the canvas at (100, 60, 960, 540) (y up) in a 1160 x 640
// layer; clip A at (-200, 100, 960, 540), so the left 100 points of its box
// lie outside the canvas. Track 0: A (video), P (picture) with a transition
// at its end.
class ClipOverlay : public OverlayTest {
protected:
    // The store and project have to exist before anything else here, and the scale, frames and
    // current clip are set before the overlay is made, because its box is computed from them. Clip
    // A lands at x -200 * 0.5 + 100 = 0 and y 100 * 0.5 + 60 = 110 (y up), 480 x 270 points large.
    void SetUp() override
    {
        OverlayTest::SetUp();
        open(ProjectBuilder().videos(0, {{"A", 3}}).clip(0, "P", 3, 2, 2).transition(0, {1}, 2, 1, {0.5}));
        project->setScale(0.5f);
        named("A")->setBaseFrame(QRectF(-200, 100, 960, 540));
        named("P")->setBaseFrame(QRectF(0, 0, 1920, 1080));
        scene.setSceneRect(0, 0, 1160, 640);
        project->setCurrentSource(named("A"));
        item = overlayFor("A");
    }
    void TearDown() override
    {
        // Deletes the overlays while the project and the delegate still exist. The delegate is
        // declared after the scene and so is destroyed first; left to the destructors, the
        // overlays would outlive it.
        scene.clear();
        OverlayTest::TearDown();
    }
    // Builds a selected overlay for a clip. The scene owns it from addItem on, so callers keep a
    // plain pointer that is valid until TearDown. The frame is refreshed once the layer is known,
    // since the box depends on both.
    PlayItemView *overlayFor(const char *clip)
    {
        auto *view = new PlayItemView(named(clip), project);
        view->setLayer(QRectF(100, 60, 960, 540), 640);
        view->setOrbitIndex(0);
        view->setPlayItemDelegate(&delegate);
        scene.addItem(view);
        view->refreshFrame();
        view->setGestureType(PlayItemView::Selected);
        return view;
    }
    // Flattens a menu to ids for comparison in one line; a disabled entry gets the suffix "(off)",
    // so order and enabled state are checked together.
    static QStringList idsOf(const QList<ClipMenuItem> &items)
    {
        QStringList ids;
        for (const ClipMenuItem &item : items)
            ids.append(item.id + (item.enabled ? QString() : QStringLiteral("(off)")));
        return ids;
    }
    // Sends a key the way the application does, as a posted notification and not as a Qt key
    // event, so it reaches every overlay whichever has the focus. The defaults describe a plain
    // key release outside a text field. Tests read the result right after the call, so the
    // handling must be done when the post returns.
    void key(int qtKey, Qt::KeyboardModifiers modifiers = {}, bool release = true, bool textEditing = false)
    {
        platform::ShortcutEvent event;
        event.key = qtKey;
        event.modifiers = modifiers;
        event.kind = release ? platform::ShortcutEvent::KeyRelease : platform::ShortcutEvent::ModifierChange;
        event.isTextEditing = textEditing;
        platform::NotificationCenter::defaultCenter().postNotification(kPressShortcuts, QVariant::fromValue(event));
    }
    void mouse(QEvent::Type type, const QPointF &scenePos)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(scenePos);
        event.setScreenPos(scenePos.toPoint());
        // Follows Qt's convention: a move has no causing button but still lists the left one as
        // held, and a release names the left button while nothing is held any more.
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        QCoreApplication::sendEvent(&scene, &event);
    }
    // Draws the scene at one pixel per point, so pixel (x, y) of the image is scene point (x, y),
    // y down. The scene has no background brush, so the given colour shows wherever no item
    // paints.
    QImage render(const QColor &background)
    {
        QImage image(1160, 640, QImage::Format_ARGB32_Premultiplied);
        image.fill(background);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 1160, 640), QRectF(0, 0, 1160, 640));
        return image;
    }

    QGraphicsScene scene;
    CountingDelegate delegate;
    PlayItemView *item = nullptr;
};

TEST_F(ClipOverlay, MenuEntriesByKindWithTagsInOrder)
{
    // A video clip has all seven entries. The tag is the position in this list, which the loop
    // below checks for each entry.
    EXPECT_EQ(idsOf(item->menuItems()), (QStringList{"addTransitionAtStart", "addTransitionAtEnd", "filter",
                                                     "showKeyFrames", "speed", "replace", "delete"}));
    for (int i = 0; i < item->menuItems().size(); ++i)
        EXPECT_EQ(item->menuItems().at(i).tag, i);

    // A picture clip has no "Speed"; the end already has a transition.
    PlayItemView *picture = overlayFor("P");
    const QList<ClipMenuItem> entries = picture->menuItems();
    EXPECT_EQ(idsOf(entries), (QStringList{"addTransitionAtStart", "addTransitionAtEnd(off)", "filter",
                                           "showKeyFrames", "replace", "delete"}));
    // Tags are positions and not fixed numbers per command: without "speed", "replace" moves from
    // 5 to 4 and "delete" from 6 to 5. Code that receives a choice therefore has to tell entries
    // apart by id.
    EXPECT_EQ(entries.at(4).tag, 4);
    EXPECT_EQ(entries.at(5).tag, 5);

    // The menu is built from the clip's state at the time of the call, so the same overlay now
    // offers the opposite command in the same place.
    named("A")->setIsShowKeyFrames(true);
    EXPECT_EQ(item->menuItems().at(3).id, QStringLiteral("hideKeyFrames"));
    EXPECT_EQ(item->menuItems().at(3).title, QStringLiteral("Hide Keyframe Animation"));

    // The menu shown: one action per entry, enabled alike, tag as data.
    const auto menu = picture->contextMenu();
    // Asserted, because the lines below index six actions.
    ASSERT_EQ(menu->actions().size(), 6);
    // An entry that cannot be used stays in the menu disabled; dropping it would shift the
    // positions of those after it.
    EXPECT_FALSE(menu->actions().at(1)->isEnabled());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(menu->actions().at(i)->data().toInt(), i);
        EXPECT_EQ(menu->actions().at(i)->objectName(), entries.at(i).id);
        if (i != 1) {
            EXPECT_TRUE(menu->actions().at(i)->isEnabled());
        }
    }
}

TEST_F(ClipOverlay, FilterPostsFilterSourceTheRestNameTheEntryByIdAndTag)
{
    observe(kFilterSource);
    observe(kRightSelected);
    const auto menu = item->contextMenu();
    // Triggers all seven entries of the video clip. QAction::trigger does nothing on a disabled
    // action, so the counts below also rely on every entry being enabled.
    for (QAction *action : menu->actions())
        action->trigger();
    ASSERT_EQ(posted(kFilterSource).size(), 1);
    // The filter entry posts the clip itself as the object, whereas the others post a map holding
    // the clip and the chosen menu item.
    EXPECT_EQ(posted(kFilterSource).at(0).value<SourcePtr>(), named("A"));
    const QVariantList chosen = posted(kRightSelected);
    ASSERT_EQ(chosen.size(), 6);
    QList<int> tags;
    for (const QVariant &object : chosen) {
        const QVariantMap record = object.toMap();
        EXPECT_EQ(record.value(QStringLiteral("source")).value<SourcePtr>(), named("A"));
        const QVariantMap menuItem = record.value(QStringLiteral("menuItem")).toMap();
        tags.append(menuItem.value(QStringLiteral("tag")).toInt());
        EXPECT_FALSE(menuItem.value(QStringLiteral("id")).toString().isEmpty());
    }
    // Tag 2 is missing because it belongs to the filter entry, which went out under its own
    // notification.
    EXPECT_EQ(tags, (QList<int>{0, 1, 3, 4, 5, 6}));
}

TEST_F(ClipOverlay, KeysNudgeSwitchAndIgnore)
{
    // The rows run in order on one overlay and build on each other: Ctrl+R switches to rotating
    // (3), the next row nudges in that mode, and Ctrl+T returns to selected (1). A row put in
    // between has to expect the gesture left by the one before it.
    const struct {
        const char *what;
        int key;
        Qt::KeyboardModifiers modifiers;
        QPointF moved;
        qint32 gesture;
    } rows[] = {
        {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, {-10, 0}, 1},
        {"Left", Qt::Key_Left, {}, {-1, 0}, 1},
        {"Right", Qt::Key_Right, {}, {1, 0}, 1},
        {"Up (y up)", Qt::Key_Up, {}, {0, 1}, 1},
        {"Down", Qt::Key_Down, {}, {0, -1}, 1},
        {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, {0, 0}, 1},
        {"Shift+Ctrl+Up", Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier, {0, 10}, 1},
        {"Shift+R", Qt::Key_R, Qt::ShiftModifier, {0, 0}, 1},
        {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, {0, 0}, 3},
        {"Left in rotate mode", Qt::Key_Left, {}, {-1, 0}, 3},
        {"Ctrl+T", Qt::Key_T, Qt::ControlModifier, {0, 0}, 1},
        {"A", Qt::Key_A, {}, {0, 0}, 1},
    };
    for (const auto &row : rows) {
        const QRectF before = named("A")->baseFrame();
        const int ups = delegate.nullUps;
        // Shift makes the step 10 instead of 1. Ctrl alone suppresses the nudge, but together with
        // Shift the step of 10 is still taken.
        key(row.key, row.modifiers);
        EXPECT_EQ(named("A")->baseFrame().topLeft() - before.topLeft(), row.moved) << row.what;
        EXPECT_EQ(named("A")->baseFrame().size(), before.size()) << row.what;
        EXPECT_EQ(item->gestureType(), row.gesture) << row.what;
        // Each nudge ends with exactly one mouse up without an event; keys that move nothing
        // report none.
        EXPECT_EQ(delegate.nullUps - ups, row.moved.isNull() ? 0 : 1) << row.what;
    }
    // The box follows its clip: one point is one project pixel times the scale.
    EXPECT_EQ(named("A")->baseFrame().topLeft(), QPointF(-211, 110));
    // The moves add up to (-11, 10), so the clip stands at (-211, 110). The frame includes a
    // margin of 8 points around the content: x is -105.5 + 100 - 8 = -13.5 and y is 55 + 60 - 8 =
    // 107.
    EXPECT_EQ(item->frameUp().topLeft(), QPointF(-211 * 0.5 + 100 - 8, 110 * 0.5 + 60 - 8));
}

TEST_F(ClipOverlay, KeysDoNothingOutsideTheirConditions)
{
    // Each key below breaks one condition while the others hold, which is why A is made current
    // again before the gesture changes. One comparison at the end suffices, as every key is Left
    // and no two moves could cancel out.
    const QRectF start = named("A")->baseFrame();
    key(Qt::Key_Left, {}, true, true);  // a text field has the focus
    key(Qt::Key_Left, {}, false);       // a modifier change, not a release
    project->setCurrentSource(named("P"));
    key(Qt::Key_Left);                  // another clip is current
    project->setCurrentSource(named("A"));
    item->setGestureType(PlayItemView::Idle);
    key(Qt::Key_Left);                  // not selected
    EXPECT_EQ(named("A")->baseFrame(), start);
    EXPECT_EQ(delegate.mouseUps, 0);
}

TEST_F(ClipOverlay, EscapeDeselectsDeleteNeedsTheOverlaysFocus)
{
    key(Qt::Key_Escape);
    EXPECT_EQ(delegate.deselects, 1);
    // Escape worked without focus, but these two are ignored until the overlay has it.
    key(Qt::Key_Backspace);
    key(Qt::Key_Delete);
    EXPECT_EQ(delegate.deletes, 0);
    // An item has the focus only in an active scene. No view shows this scene, so the activation
    // is sent by hand; without it hasFocus() would stay false.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&scene, &activate);
    item->setFocus();
    ASSERT_TRUE(item->hasFocus());
    key(Qt::Key_Backspace);
    key(Qt::Key_Delete);
    EXPECT_EQ(delegate.deletes, 2);
    // Text editing wins even over an overlay that has the focus.
    key(Qt::Key_Delete, {}, true, true);
    EXPECT_EQ(delegate.deletes, 2);
}

TEST_F(ClipOverlay, DragsMoveOnlyWhileSelected)
{
    // The middle of the content, at about (240, 395) in the scene. It is taken once; the rotating
    // round comes first and moves nothing, so the point still hits in the second.
    const QPointF inside = item->mapToScene(item->contentRect().center());
    for (qint32 gesture : {PlayItemView::Rotating, PlayItemView::Selected}) {
        const QRectF before = named("A")->baseFrame();
        // Cleared in each round, so that the check below proves this press made the clip the
        // operation source, whatever the gesture.
        GeneralModel::shared().setOperationSource(nullptr);
        item->setGestureType(gesture);
        const int dragged = delegate.dragged;
        mouse(QEvent::GraphicsSceneMousePress, inside);
        mouse(QEvent::GraphicsSceneMouseMove, inside + QPointF(20, -10));
        mouse(QEvent::GraphicsSceneMouseRelease, inside + QPointF(20, -10));
        EXPECT_EQ(GeneralModel::shared().operationSource(), named("A"));
        EXPECT_EQ(item->gestureType(), gesture);
        if (gesture == PlayItemView::Selected) {
            // 20 points right and 10 up are 40 and 20 project pixels.
            EXPECT_EQ(named("A")->baseFrame().topLeft(), before.topLeft() + QPointF(40, 20));
            EXPECT_EQ(delegate.dragged - dragged, 1);
        } else {
            EXPECT_EQ(named("A")->baseFrame(), before);
            EXPECT_EQ(delegate.dragged, dragged);
        }
    }
    // A release is reported in both rounds, also when the drag moved nothing.
    EXPECT_EQ(delegate.mouseUps, 2);
}

TEST_F(ClipOverlay, TheMaskIsBlackOutsideTheCanvasAndClearsNothing)
{
    // A fifth of the content's 480 x 270 points in each direction, so the picture has to be
    // stretched to fill the box.
    QImage green(96, 54, QImage::Format_ARGB32_Premultiplied);
    green.fill(Qt::green);
    item->setContentImage(green);
    const QImage shown = render(Qt::red);
    // The content lies at x 0..480, y 260..530 of the scene; the canvas
    // starts at x 100.
    // (A track clip's box is turned by a hundredth of a degree at most.)
    const QRectF content = item->mapToScene(item->contentRect()).boundingRect();
    const QRectF expected(0, 260, 480, 270);
    for (const auto &[actual, wanted] : {std::pair{content.left(), expected.left()}, {content.top(), expected.top()},
                                         {content.right(), expected.right()}, {content.bottom(), expected.bottom()}})
        EXPECT_NEAR(actual, wanted, 0.1);
    // The points at x 98 and 102 lie on both sides of the canvas edge. The last two lie outside
    // the content, one of them also outside the canvas, and stay red: the mask covers only the
    // clip's own area.
    const struct {
        QPoint at;
        QColor colour;
    } rows[] = {{{50, 400}, Qt::black}, {{20, 300}, Qt::black}, {{98, 500}, Qt::black}, {{102, 400}, Qt::green},
                {{470, 300}, Qt::green}, {{700, 400}, Qt::red}, {{50, 100}, Qt::red}};
    for (const auto &row : rows)
        EXPECT_EQ(shown.pixelColor(row.at), row.colour) << row.at.x() << "," << row.at.y();

    // Without a still frame the canvas part shows what is below.
    item->setContentImage(QImage());
    const QImage empty = render(Qt::red);
    // The mask does not depend on a still frame being there.
    EXPECT_EQ(empty.pixelColor(50, 400), QColor(Qt::black));
    EXPECT_EQ(empty.pixelColor(300, 400), QColor(Qt::red));

    // Half the opacity: half the still frame over what is below.
    item->setContentImage(green);
    item->setImageAlpha(0.5);
    const QColor half = render(Qt::red).pixelColor(300, 400);
    // Half of 255 is 127.5 in either channel; the tolerance absorbs the rounding.
    EXPECT_NEAR(half.red(), 128, 2);
    EXPECT_NEAR(half.green(), 128, 2);
}

TEST_F(ClipOverlay, TheCoverFollowsTheBoxAndLeavesTheOutlineAndHandlesOnTop)
{
    QImage green(96, 54, QImage::Format_ARGB32_Premultiplied);
    green.fill(Qt::green);
    item->setContentImage(green);
    // The left middle handle reaches 4 points into the content, at x 0..3
    // of the scene, outside the canvas.
    const QColor selection(0x00, 0xFF, 0xB4);
    // Local x 8 is the content's left edge, just inside the margin, which is scene x 0. The pixel
    // tested is at x 1, in the half of the handle that falls inside the image.
    const QPointF handle = item->mapToScene(QPointF(8, item->boundingRect().height() / 2));
    EXPECT_NEAR(handle.x(), 0, 0.1);
    EXPECT_EQ(render(Qt::red).pixelColor(QPoint(1, qRound(handle.y()))), selection);

    // Moved inside the canvas, nothing of the content is covered.
    named("A")->setBaseFrame(QRectF(0, 100, 960, 540));
    // The clip's frame was set directly, so the overlay has to be told to take it over. The
    // content now starts exactly at the canvas edge, x 0 * 0.5 + 100 = 100.
    item->refreshFrame();
    const QImage moved = render(Qt::red);
    // All three points keep at least 10 points from the content's edges, clear of the outline and
    // the handles.
    for (const QPoint at : {QPoint(110, 400), QPoint(300, 300), QPoint(560, 520)})
        EXPECT_EQ(moved.pixelColor(at), QColor(Qt::green)) << at.x() << "," << at.y();
}

} // namespace
