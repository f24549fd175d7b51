// Kinds and creation contexts, the editor's tool, and the gesture switch.

#include "tests/annotations/item/AnnotationItemViewFixture.h"

#include "app/annotations/content/AnnotationItemDrawView.h"
#include "app/annotations/content/AnnotationItemImageView.h"
#include "app/annotations/content/SketchCanvasItem.h"
#include "app/annotations/item/AnnotationItemTextChildren.h"
#include "app/annotations/item/CoverView.h"

#include <QtGui/QPainter>

#include <functional>

using namespace annotations;
using namespace annotations::test;

namespace {

using Kind = AnnotationItemView::Kind;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class AnnotationItemViewKindsTest : public AnnotationItemViewFixture {};

// One row of expected state right after makeItem, before any gesture or tool change.
struct ContextCase {
    Kind kind;
    qint32 context;
    bool text, image, canvas, cover;
    qint32 gesture;
    quint64 closes;
    // Compared only for rows with a canvas, as animatedShown is only for rows with text; the
    // accessors return null for the other kinds.
    bool canvasEnabled;
    bool animatedShown;
};

} // namespace

// SetUp has cleared the editor's tool, so the differences between rows come from kind and context
// alone. Context 1 starts the work at once: a text is in editing and a sketch is selected with its
// canvas on. Context 3 leaves out the cover and shows the animated text.
TEST_F(AnnotationItemViewKindsTest, ChildrenAndStateByKindAndContext)
{
    const ContextCase cases[] = {
        // kind              ctx text   image  canvas cover  gesture closes canvasOn animated
        {Kind::KindText, 0, true, false, false, true, 0, 0, false, false},
        {Kind::KindText, 1, true, false, false, true, 0, 4, false, false},
        {Kind::KindText, 3, true, false, false, false, 0, 0, false, true},
        {Kind::KindPicture, 0, false, true, false, true, 0, 0, false, false},
        {Kind::KindPicture, 3, false, true, false, false, 0, 0, false, false},
        {Kind::KindSketch, 0, false, false, true, true, 0, 0, false, false},
        {Kind::KindSketch, 1, false, false, true, true, 1, 2, true, false},
        {Kind::KindNone, 0, false, false, false, true, 0, 0, false, false},
    };
    for (const ContextCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " context " << c.context);
        AnnotationItemView *item = makeItem(sourceOfKind(c.kind), c.context);
        EXPECT_EQ(item->kind(), c.kind);
        EXPECT_EQ(item->textChildren() != nullptr, c.text);
        EXPECT_EQ(item->annotationItemImageView() != nullptr, c.image);
        EXPECT_EQ(item->annotationItemDrawView() != nullptr, c.canvas);
        EXPECT_EQ(item->coverView() != nullptr, c.cover);
        EXPECT_EQ(item->gestureType(), c.gesture);
        EXPECT_EQ(item->closesType(), c.closes);
        if (c.canvas) {
            EXPECT_EQ(item->annotationItemDrawView()->enabled(), c.canvasEnabled);
        }
        if (c.text) {
            EXPECT_EQ(item->textChildren()->isAnimatedVisible(), c.animatedShown);
            EXPECT_FALSE(item->textChildren()->isStaticVisible());
            // Editing does not depend on selection here: the text row with context 1 edits while
            // its gesture is still 0.
            EXPECT_EQ(item->textChildren()->isEdit(), c.context == 1);
        }
        delete item;
    }
}

// The tool is set through GeneralModel and the items are never selected, yet all three follow it.
TEST_F(AnnotationItemViewKindsTest, ToolChangesReachEveryItem)
{
    struct ToolCase {
        const char *tool;
        quint64 textCloses, pictureCloses, sketchCloses;
        bool canvasOn;
    };
    // Text puts 4 on each kind, while Sketch puts 2 on the sketch alone and switches its canvas
    // on. The last two tools leave the zeros and keep the canvas off.
    const ToolCase cases[] = {
        {"Text", 4, 4, 4, false},
        {"Sketch", 0, 0, 2, true},
        {"Hidden", 0, 0, 0, false},
        {"Stamp", 0, 0, 0, false},
    };
    for (const ToolCase &c : cases) {
        SCOPED_TRACE(c.tool);
        // Clears the tool of the previous row before the new items are made, so they do not start
        // under it.
        GeneralModel::shared().setOpenAnnotationType(QString());
        AnnotationItemView *text = makeItem(textSource(), 0);
        AnnotationItemView *picture = makeItem(pictureSource(OVImageSource::ImageOverlay), 0);
        AnnotationItemView *sketch = makeItem(pictureSource(OVImageSource::ImageSketch), 0);
        // A text tool left open before sets 4 everywhere; each case starts from it.
        for (AnnotationItemView *item : {text, picture, sketch})
            item->setClosesType(0);
        GeneralModel::shared().setOpenAnnotationType(QString::fromLatin1(c.tool));
        EXPECT_EQ(text->closesType(), c.textCloses);
        EXPECT_EQ(picture->closesType(), c.pictureCloses);
        EXPECT_EQ(sketch->closesType(), c.sketchCloses);
        EXPECT_EQ(sketch->annotationItemDrawView()->enabled(), c.canvasOn);
        // Items left alive would go on receiving the tool changes of the next rows.
        delete text;
        delete picture;
        delete sketch;
    }
}

// Walks one text item through idle, selected, held and released, posting the same notification at
// each stage. Editing turns on at just one of them: selected with no hold.
TEST_F(AnnotationItemViewKindsTest, ToolNotificationOnlyWhileSelectedAndNotDuringAHold)
{
    AnnotationItemView *text = makeItem(textSource(), 0);
    m_project->setCurrentSource(text->source());
    GeneralModel::shared().setOpenAnnotationType(QStringLiteral("Text"));
    // The notification carries no payload, so the tool has to be set in GeneralModel beforehand.
    auto notify = [] {
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("kOpenAnnotationTypeChange"));
    };

    notify();
    EXPECT_FALSE(text->textChildren()->isEdit()) << "an idle item does not listen";

    text->setGestureType(AnnotationItemBaseView::Selected);
    postShortcut(Qt::Key_Control, Qt::ControlModifier, platform::ShortcutEvent::ModifierChange);
    ASSERT_TRUE(text->isHodleCommand());
    notify();
    EXPECT_FALSE(text->textChildren()->isEdit()) << "ignored during a Ctrl hold";

    // Ending the hold does not have to restore editing for the next check; the notification that
    // follows is what the test looks at.
    postShortcut(Qt::Key_Control, {}, platform::ShortcutEvent::ModifierChange);
    ASSERT_FALSE(text->isHodleCommand());
    notify();
    EXPECT_TRUE(text->textChildren()->isEdit());

    // Going idle ends the editing by itself, before any further notification.
    text->setGestureType(AnnotationItemBaseView::Idle);
    EXPECT_FALSE(text->textChildren()->isEdit());
    notify();
    EXPECT_FALSE(text->textChildren()->isEdit()) << "stops listening at gesture 0";

    // "Hidden" turns the box gestures on and the canvas off on a selected sketch.
    AnnotationItemView *sketch = makeItem(pictureSource(OVImageSource::ImageSketch), 1);
    // Switched off by hand so that the later check can see it come back on. The sketch needs no
    // setGestureType, since context 1 leaves it selected.
    sketch->setIsEnabled(false);
    GeneralModel::shared().setOpenAnnotationType(QStringLiteral("Hidden"));
    notify();
    EXPECT_TRUE(sketch->isEnabled());
    EXPECT_FALSE(sketch->annotationItemDrawView()->enabled());
}

// A text has two views that take turns: the static one shows while the item is selected and the
// animated one when it returns to idle.
TEST_F(AnnotationItemViewKindsTest, GestureSwitchShowsTheTextViewsAndStopsTheCanvas)
{
    AnnotationItemView *text = makeItem(textSource(), 0);
    text->setGestureType(AnnotationItemBaseView::Selected);
    EXPECT_TRUE(text->textChildren()->isStaticVisible());
    EXPECT_FALSE(text->textChildren()->isAnimatedVisible());
    // Gives the switch to idle an editing state to end.
    text->textChildren()->setIsEdit(true);
    text->setGestureType(AnnotationItemBaseView::Idle);
    EXPECT_FALSE(text->textChildren()->isStaticVisible());
    EXPECT_TRUE(text->textChildren()->isAnimatedVisible());
    EXPECT_FALSE(text->textChildren()->isEdit());

    AnnotationItemView *sketch = makeItem(pictureSource(OVImageSource::ImageSketch), 1);
    ASSERT_TRUE(sketch->annotationItemDrawView()->enabled());
    // Set against the expected result, so the test proves that going idle turns the box gestures
    // on again.
    sketch->setIsEnabled(false);
    sketch->setGestureType(AnnotationItemBaseView::Idle);
    EXPECT_FALSE(sketch->annotationItemDrawView()->enabled());
    EXPECT_TRUE(sketch->isEnabled());
    // The sketch started with 2 from its context, and going idle clears it.
    EXPECT_EQ(sketch->closesType(), 0u);
}

// Paints the cover straight into an image, without the scene, and probes one pixel on each side of
// the canvas edge.
TEST_F(AnnotationItemViewKindsTest, CoverCutsOutThePreviewCanvas)
{
    // The box (192, 372, 216, 166) in Qt reaches below the canvas, whose
    // bottom edge is at Qt y 580: the cover is black there and clear inside.
    auto source = textSource();
    // Half of -200 puts the bottom at 60 - 100 = -40 and the top at 110, y up, so the canvas's
    // bottom edge at 60 runs through the frame.
    source->setBaseFrame(QRectF(200, -200, 400, 300));
    AnnotationItemView *item = makeItem(source, 0);
    CoverView *cover = item->coverView();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->boundingRect(), item->boundingRect());
    // The image starts transparent, so alpha 0 later means that the cover did not paint there.
    QImage picture(item->boundingRect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    cover->paint(&painter, nullptr, nullptr);
    // Painting has to be finished before the pixels are read.
    painter.end();
    const QPointF canvasBottomInItem = item->mapFromScene(QPointF(300, 580));
    // Five pixels off the edge keeps the probe clear of rounding in the edge row.
    EXPECT_EQ(qAlpha(picture.pixel(20, int(canvasBottomInItem.y()) - 5)), 0);
    // qRgb gives alpha 255, so this checks that the cover is opaque as well as black.
    EXPECT_EQ(picture.pixel(20, int(canvasBottomInItem.y()) + 5), qRgb(0, 0, 0));

    // A cover used alone, with a rectangle but no outline to cut out.
    CoverView empty;
    empty.setRect(QRectF(0, 0, 10, 10));
    QImage black(10, 10, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::transparent);
    QPainter emptyPainter(&black);
    empty.paint(&emptyPainter, nullptr, nullptr);
    emptyPainter.end();
    EXPECT_EQ(black.pixel(5, 5), qRgb(0, 0, 0)) << "a cover without points is all black";
}

// The cut-out follows every move of the box and every change of the
// canvas: a cover painted after a change never shows the old outline.
TEST_F(AnnotationItemViewKindsTest, CoverFollowsTheBoxAndTheCanvas)
{
    auto source = textSource();
    source->setBaseFrame(QRectF(200, -200, 400, 300));
    AnnotationItemView *item = makeItem(source, 0);
    CoverView *cover = item->coverView();
    ASSERT_NE(cover, nullptr);
    // Paints the cover afresh on each call and returns the alpha at a scene point: 255 where it
    // covers, 0 where it is cut out. The point is mapped with the item's present position and has
    // to lie inside the box, or it would miss the image.
    const auto coverAt = [&](const QPointF &scenePoint) {
        QImage picture(item->boundingRect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        cover->paint(&painter, nullptr, nullptr);
        painter.end();
        return qAlpha(picture.pixel(item->mapFromScene(scenePoint).toPoint()));
    };
    // The canvas's bottom edge is at Qt y 580, inside the box (Qt y 522 to
    // 688, then 502 to 668 once moved).
    const struct {
        // The changes add up: each row starts from the state the one before it left, so their
        // order matters.
        const char *name;
        std::function<void()> change;
        QPointF covered;
        QPointF clear;
    } rows[] = {
        {"as placed", [] {}, {300, 590}, {300, 570}},
        {"moved up 40 project pixels (20 points): the edge stays", [&] {
             // The box top goes from Qt y 522 to 502. A cut-out carried along with the box would
             // have its edge at 560 and cover the probe at 565.
             source->setBaseFrame(QRectF(200, -160, 400, 300));
             item->refreshFrame();
         }, {300, 585}, {300, 565}},
        {"the canvas 30 points lower: its edge at Qt y 610", [&] {
             // The box goes down with the canvas, to Qt y 532 to 698. An edge left at 580 would
             // cover the probe at 600.
             item->setLayer(QRectF(100, 30, 960, 540), 640);
             item->refreshFrame();
         }, {300, 615}, {300, 600}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The change runs before both probes, which then paint with the new geometry.
        row.change();
        EXPECT_EQ(coverAt(row.covered), 255);
        EXPECT_EQ(coverAt(row.clear), 0);
    }
}
