// Sketch content: strokes through a turned box, the stored picture, the
// canvas history, the brush, and what happens when the canvas or the
// picture file cannot be made. Needs OpenGL (run under xvfb-run on Mesa).

#include "tests/annotations/item/AnnotationItemViewFixture.h"

#include "app/annotations/content/AnnotationItemDrawView.h"
#include "app/annotations/content/SketchCanvasItem.h"

#include <QtCore/QDir>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtTest/QTest>

using namespace annotations;
using namespace annotations::test;

namespace {

// Puts a real canvas behind the item. Strokes enter as scene events, are painted on the canvas,
// and end up in the source's image and in a picture file in the project folder, where the tests
// read them back.
class AnnotationItemSketchTest : public AnnotationItemViewFixture {
protected:
    void SetUp() override
    {
        AnnotationItemViewFixture::SetUp();
        // The brush settings live in a shared model that also carries over from test to test, so
        // they are set afresh here, before an item reads them. The open tool has to be "Sketch",
        // or a stroke stops the canvas as it begins.
        GeneralModel &model = GeneralModel::shared();
        model.setCurrentBrushType(1);
        model.setCurrentBrushSize(12);
        model.setCurrentBrushOpacity(1.0);
        model.setCurrentBrushColor(QColor(255, 0, 0));
        model.setOpenAnnotationType(QStringLiteral("Sketch"));
    }

    // A just-placed sketch at `origin` (project pixels), turned by `angle`,
    // with its delayed colour in.
    AnnotationItemView *placedSketch(double angle, QPointF origin = QPointF(200, 100))
    {
        auto source = pictureSource(OVImageSource::ImageSketch);
        source->setBaseFrame(QRectF(origin, QSizeF(400, 300)));
        source->setRoteAngle(angle);
        AnnotationItemView *item = makeItem(source, AnnotationItemView::Placed);
        // Without a canvas there is no colour to wait for. The item is still returned, and the
        // calling test reports the absent canvas with its own assertion.
        if (!item->annotationItemDrawView())
            return item;
        // The brush colour and opacity arrive 0.2 s after the brush file, so painting sooner would
        // use the old colour.
        QTest::qWait(260);
        return item;
    }

    // A stroke through canvas points, sent as scene events.
    void stroke(AnnotationItemView *item, const QPointF &from, const QPointF &to, int moves = 12)
    {
        // Canvas points start inside the border of 8. mapToScene then adds the item's place and
        // turn, so callers can think in canvas points at any angle.
        const QPointF inset(8, 8);
        drag(item->mapToScene(from + inset), item->mapToScene(to + inset), moves);
    }

    // Converting to ARGB32 first gives pixel() the same layout for any stored format. Tests look
    // at alpha because an unpainted canvas is transparent whatever the brush colour.
    static int alphaAt(const QImage &picture, QPoint point)
    {
        return qAlpha(picture.convertToFormat(QImage::Format_ARGB32).pixel(point));
    }

    QString picturePath(const AnnotationItemView *item) const
    {
        return QDir(m_folder.path()).filePath(item->source()->sourceID() + QStringLiteral(".png"));
    }
};

} // namespace

TEST_F(AnnotationItemSketchTest, StrokeOnATurnedSketchLandsThroughTheInverseTransform)
{
    AnnotationItemView *item = placedSketch(90);
    AnnotationItemDrawView *canvas = item->annotationItemDrawView();
    ASSERT_NE(canvas, nullptr) << "no OpenGL 3.2 core context";
    ASSERT_NEAR(item->rotation(), 90, 0.02);
    // The canvas has the size of the scaled content: 400 x 300 at 0.5.
    ASSERT_EQ(canvas->size(), QSize(200, 150));

    // A horizontal line on the canvas is vertical on screen at 90 degrees
    // (drawn at 90.01).
    const QPointF a = item->mapToScene(QPointF(40, 60) + QPointF(8, 8));
    const QPointF b = item->mapToScene(QPointF(160, 60) + QPointF(8, 8));
    ASSERT_NEAR(a.x(), b.x(), 0.05);
    ASSERT_NEAR(b.y() - a.y(), 120, 0.05);
    stroke(item, QPointF(40, 60), QPointF(160, 60));

    // The stroke's end has already put the canvas picture into the source when drag returns, so
    // nothing has to be waited for.
    const QImage picture = std::static_pointer_cast<OVImageSource>(item->source())->image();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(200, 150));
    EXPECT_GT(alphaAt(picture, QPoint(100, 60)), 128) << "on the line";
    // A point 60 pixels below the line must stay clear, which rules out a filled canvas as the
    // reason for the ink.
    EXPECT_EQ(alphaAt(picture, QPoint(100, 120)), 0) << "away from it";
    // Where an untransformed mapping of the same scene points would paint.
    const QPointF naive = a - item->pos() - QPointF(8, 8);
    if (QRectF(0, 0, 200, 150).contains(naive)) {
        EXPECT_EQ(alphaAt(picture, naive.toPoint()), 0);
    }

    // Saved with the project as TIFF under "<id>.png", told by its content.
    EXPECT_FALSE(m_project->isNeedSave());
    QFile file(picturePath(item));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray magic = file.read(4);
    // These are the two TIFF byte orders, little-endian II and big-endian MM. The length 4 is
    // given because the marks contain a zero byte that would end a plain string.
    EXPECT_TRUE(magic == QByteArray("II*\0", 4) || magic == QByteArray("MM\0*", 4)) << magic.toHex().constData();
    file.close();
    QImageReader reader(picturePath(item));
    // The name ends in .png, so the reader must be told to go by the content instead of the
    // suffix.
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), QByteArray("tiff"));
    const QImage saved = reader.read();
    ASSERT_FALSE(saved.isNull()) << qPrintable(reader.errorString());
    EXPECT_GT(alphaAt(saved, QPoint(100, 60)), 128);

    // Undo and redo of this sketch, without a save.
    m_project->setNeedSave(false);
    // The notification carries the source, which is how a sketch knows that the undo is meant for
    // it. Observers have run when the call returns, so the image can be read right after it.
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("sketchUndo"),
                                                                   QVariant::fromValue(item->source()));
    const QImage undone = std::static_pointer_cast<OVImageSource>(item->source())->image();
    EXPECT_EQ(alphaAt(undone, QPoint(100, 60)), 0);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("sketchRedo"),
                                                                   QVariant::fromValue(item->source()));
    EXPECT_GT(alphaAt(std::static_pointer_cast<OVImageSource>(item->source())->image(), QPoint(100, 60)), 128);
    EXPECT_FALSE(m_project->isNeedSave());
}

// The item paints what the canvas holds: a stroke while it is drawn, after
// it ends, after an undo and a redo, at the item's size and enlarged.
TEST_F(AnnotationItemSketchTest, TheItemShowsTheCanvasAfterEveryChange)
{
    AnnotationItemView *item = placedSketch(0);
    ASSERT_NE(item->annotationItemDrawView(), nullptr) << "no OpenGL 3.2 core context";
    SketchCanvasItem *shownItem = item->sketchItem();
    ASSERT_NE(shownItem, nullptr);
    // The alpha the item paints at a canvas point, drawn at `zoom`.
    const auto inkAt = [&](QPointF canvasPoint, double zoom) {
        const QRectF rect = shownItem->rect();
        // Paints the item alone, without the scene: the image is the item's rectangle times the
        // zoom, and moving the rectangle's corner to the origin makes canvas point (0, 0) pixel
        // (0, 0). At zoom 2 the canvas point (100, 60) is read at pixel (200, 120).
        QImage picture((rect.size() * zoom).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.scale(zoom, zoom);
        painter.translate(-rect.topLeft());
        shownItem->paint(&painter, nullptr, nullptr);
        painter.end();
        return qAlpha(picture.pixel((canvasPoint * zoom).toPoint()));
    };
    const QPointF onLine(100, 60);
    const QPointF inset(8, 8);
    // The lambda checks both zooms so that drawing at the item's own size and enlarged drawing
    // have to agree after each change.
    const auto expectInk = [&](bool inked) {
        for (const double zoom : {1.0, 2.0}) {
            SCOPED_TRACE(zoom);
            if (inked) {
                EXPECT_GT(inkAt(onLine, zoom), 128);
            } else {
                EXPECT_EQ(inkAt(onLine, zoom), 0);
            }
        }
    };
    // The canvas has to be empty here, or the later checks would prove nothing about the stroke.
    expectInk(false);

    // Press, moves and release are sent apart, unlike in stroke(), so that the item can be painted
    // before the stroke ends. The twelve moves go from 50 to 160 in steps of 10 and pass the
    // tested point at 100.
    send(QEvent::GraphicsSceneMousePress, item->mapToScene(QPointF(40, 60) + inset));
    for (int i = 1; i <= 12; ++i)
        send(QEvent::GraphicsSceneMouseMove, item->mapToScene(QPointF(40 + 10 * i, 60) + inset));
    {
        SCOPED_TRACE("while drawn");
        expectInk(true);
    }
    send(QEvent::GraphicsSceneMouseRelease, item->mapToScene(QPointF(160, 60) + inset));
    {
        SCOPED_TRACE("ended");
        expectInk(true);
    }
    auto &center = platform::NotificationCenter::defaultCenter();
    center.postNotification(QStringLiteral("sketchUndo"), QVariant::fromValue(item->source()));
    {
        SCOPED_TRACE("undone");
        expectInk(false);
    }
    center.postNotification(QStringLiteral("sketchRedo"), QVariant::fromValue(item->source()));
    {
        SCOPED_TRACE("redone");
        expectInk(true);
    }
}

TEST_F(AnnotationItemSketchTest, StrokeBeginAndEndRules)
{
    AnnotationItemView *item = placedSketch(0);
    ASSERT_NE(item->annotationItemDrawView(), nullptr) << "no OpenGL 3.2 core context";
    // The current source is cleared so that finding it set after the press shows that the stroke's
    // begin chose this sketch.
    m_project->setCurrentSource(nullptr);
    const QPointF inset(8, 8);
    send(QEvent::GraphicsSceneMousePress, item->mapToScene(QPointF(30, 30) + inset));
    EXPECT_FALSE(item->isEnabled()) << "box gestures off while painting";
    EXPECT_EQ(m_project->currentSource(), item->source());
    const QRectF frameBefore = item->frameUp();
    for (int i = 1; i <= 8; ++i)
        send(QEvent::GraphicsSceneMouseMove, item->mapToScene(QPointF(30 + 10 * i, 30) + inset));
    EXPECT_EQ(item->frameUp(), frameBefore) << "painting does not move the box";
    send(QEvent::GraphicsSceneMouseRelease, item->mapToScene(QPointF(110, 30) + inset));
    // The end of the stroke hands the gestures back to the box. If it did not, the box could no
    // longer be moved or resized after painting.
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(QFile::exists(picturePath(item)));

    // A click (too short to keep) still ends with the picture stored and saved.
    QFile::remove(picturePath(item));
    send(QEvent::GraphicsSceneMousePress, item->mapToScene(QPointF(150, 100) + inset));
    send(QEvent::GraphicsSceneMouseRelease, item->mapToScene(QPointF(150, 100) + inset));
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(QFile::exists(picturePath(item)));

    // Under another tool a stroke that begins switches the canvas off again.
    GeneralModel::shared().setOpenAnnotationType(QStringLiteral("Stamp"));
    // The canvas is switched on by hand so that the press can reach it. The press then has to find
    // the wrong tool, stop the canvas and leave the box gestures on.
    item->annotationItemDrawView()->setEnabled(true);
    send(QEvent::GraphicsSceneMousePress, item->mapToScene(QPointF(150, 100) + inset));
    EXPECT_FALSE(item->annotationItemDrawView()->enabled());
    EXPECT_TRUE(item->isEnabled());
    send(QEvent::GraphicsSceneMouseRelease, item->mapToScene(QPointF(150, 100) + inset));
}

TEST_F(AnnotationItemSketchTest, ABlockedPictureWriteKeepsTheProjectMarked)
{
    AnnotationItemView *item = placedSketch(0);
    ASSERT_NE(item->annotationItemDrawView(), nullptr) << "no OpenGL 3.2 core context";
    // A folder where the picture file should go: the write fails.
    ASSERT_TRUE(QDir(m_folder.path()).mkpath(item->source()->sourceID() + QStringLiteral(".png")));
    // The mark is cleared before the stroke, so a mark afterwards comes from the failed write.
    m_project->setNeedSave(false);
    stroke(item, QPointF(20, 20), QPointF(120, 80));
    EXPECT_TRUE(m_project->isNeedSave());
    // save() tries the picture again and reports the failure. The project stays marked, so the
    // stroke is not taken as stored while its file is absent.
    EXPECT_FALSE(m_project->save());
    EXPECT_TRUE(m_project->isNeedSave());

    // rmdir removes an empty folder, which is enough here and frees the name for the file. The
    // next save writes the picture without a new stroke and clears the mark.
    QDir(m_folder.path()).rmdir(item->source()->sourceID() + QStringLiteral(".png"));
    EXPECT_TRUE(m_project->save());
    EXPECT_FALSE(m_project->isNeedSave());
}

TEST_F(AnnotationItemSketchTest, TheLoadedPictureIsTheBaseOfTheHistory)
{
    auto source = pictureSource(OVImageSource::ImageSketch);
    QImage stored(200, 150, QImage::Format_RGBA8888_Premultiplied);
    stored.fill(QColor(0, 0, 255));
    // The picture is in the source before the item is made, so the canvas can load it as its
    // starting point.
    source->setImage(stored);
    AnnotationItemView *item = makeItem(source, AnnotationItemView::Stored);
    ASSERT_NE(item->annotationItemDrawView(), nullptr) << "no OpenGL 3.2 core context";
    EXPECT_FALSE(item->annotationItemDrawView()->enabled());
    // Loading is not a step in the history. If it were, the undo that follows would wipe the
    // stored picture.
    EXPECT_FALSE(item->annotationItemDrawView()->canUndo());

    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("sketchUndo"),
                                                                   QVariant::fromValue(item->source()));
    EXPECT_EQ(QColor(source->image().pixel(100, 75)), QColor(0, 0, 255)) << "undo keeps the shown picture";

    // Another sketch's undo leaves this one alone.
    AnnotationItemView *other = placedSketch(0, QPointF(1200, 100));
    stroke(other, QPointF(20, 20), QPointF(120, 20));
    // A stored sketch starts with its canvas off, so it has to be switched on before it takes a
    // stroke.
    item->annotationItemDrawView()->setEnabled(true);
    stroke(item, QPointF(20, 40), QPointF(180, 40));
    // Both sketches now have a stroke that could be undone. A handler that ignored the source in
    // the notification would take back this one as well, and the comparison would fail.
    const QImage painted = source->image();
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("sketchUndo"),
                                                                   QVariant::fromValue(other->source()));
    EXPECT_EQ(source->image(), painted);
}

TEST_F(AnnotationItemSketchTest, DoubleClickOnAStoppedCanvasOpensThePanelAndPaints)
{
    // No tool open: the first click selects the box and leaves the canvas off.
    GeneralModel::shared().setOpenAnnotationType(QString());
    AnnotationItemView *item = makeItem(pictureSource(OVImageSource::ImageSketch), AnnotationItemView::Stored);
    ASSERT_NE(item->annotationItemDrawView(), nullptr) << "no OpenGL 3.2 core context";
    ASSERT_FALSE(item->annotationItemDrawView()->enabled());
    // Cleared so that the later check on the current source can tell that a stroke began.
    m_project->setCurrentSource(nullptr);
    const QPointF point = item->mapToScene(QPointF(60, 60) + QPointF(8, 8));
    send(QEvent::GraphicsSceneMousePress, point);
    send(QEvent::GraphicsSceneMouseRelease, point);
    EXPECT_EQ(item->gestureType(), AnnotationItemBaseView::Selected);
    EXPECT_FALSE(item->annotationItemDrawView()->enabled());
    // The first click must not open the panel, so no notification has been recorded yet.
    EXPECT_TRUE(m_posted.isEmpty());

    // The second click: the panel opens and the stroke begins at once; the
    // stroke's begin then stops the canvas again, since the tool is not
    // "Sketch", and its end stores and saves the picture.
    send(QEvent::GraphicsSceneMouseDoubleClick, point);
    EXPECT_EQ(m_posted.count(QStringLiteral("openSourcePancelNotification")), 1);
    // The two lists run in step, so the index of the name also finds the object posted with it. It
    // must be the source of the clicked sketch.
    EXPECT_EQ(m_objects.value(m_posted.indexOf(QStringLiteral("openSourcePancelNotification")))
                  .value<std::shared_ptr<OVSource>>(),
              item->source());
    EXPECT_EQ(m_project->currentSource(), item->source()) << "the stroke began";
    EXPECT_FALSE(item->annotationItemDrawView()->enabled());
    EXPECT_TRUE(item->isEnabled());
    send(QEvent::GraphicsSceneMouseRelease, point);
    // The canvas is already off at the release, yet the stroke is still ended and its picture
    // stored.
    EXPECT_TRUE(QFile::exists(picturePath(item)));
}

TEST_F(AnnotationItemSketchTest, BrushReloadsAtOnceAndColourComesLater)
{
    AnnotationItemView *item = placedSketch(0);
    AnnotationItemDrawView *canvas = item->annotationItemDrawView();
    ASSERT_NE(canvas, nullptr) << "no OpenGL 3.2 core context";
    EXPECT_EQ(canvas->renderColor(), QColor(255, 0, 0));
    EXPECT_FLOAT_EQ(canvas->radius(), 12.0f);

    // Only the colour changes: the file is loaded again and the size applied
    // at once; the colour and the opacity follow 0.2 s later.
    canvas->setHardness(0.123f);
    canvas->setRadius(40);
    GeneralModel::shared().setCurrentBrushOpacity(0.5);
    GeneralModel::shared().setCurrentBrushColor(QColor(0, 255, 0));
    EXPECT_NE(canvas->hardness(), 0.123f);
    EXPECT_FLOAT_EQ(canvas->radius(), 12.0f);
    // The new colour must not be in yet, as it follows with the delay. Checking before the wait
    // separates the two steps.
    EXPECT_NE(canvas->renderColor(), QColor(0, 255, 0));
    QTest::qWait(260);
    EXPECT_EQ(canvas->renderColor(), QColor(0, 255, 0));
    EXPECT_FLOAT_EQ(canvas->opacity(), 0.5f);

    // A type outside 0-4 leaves the brush file; the size still applies.
    GeneralModel::shared().setCurrentBrushType(7);
    // Set after the change of type, so that the change of size alone is tested: a reload of the
    // file would overwrite 0.123.
    canvas->setHardness(0.123f);
    GeneralModel::shared().setCurrentBrushSize(30);
    EXPECT_FLOAT_EQ(canvas->hardness(), 0.123f);
    EXPECT_FLOAT_EQ(canvas->radius(), 30.0f);
    // The model is shared, so the type goes back to a valid one for whatever runs next.
    GeneralModel::shared().setCurrentBrushType(1);
}

TEST_F(AnnotationItemSketchTest, ACanvasThatCannotBeMadeShowsThePictureReadOnly)
{
    auto source = pictureSource(OVImageSource::ImageSketch);
    // A base of zero size gives a canvas without pixels, which cannot be made. The item falls back
    // to showing the stored picture.
    source->setBaseFrame(QRectF(200, 100, 0, 0));
    QImage stored(4, 4, QImage::Format_RGBA8888_Premultiplied);
    stored.fill(Qt::blue);
    source->setImage(stored);
    AnnotationItemView *item = makeItem(source, AnnotationItemView::Placed);
    EXPECT_EQ(item->annotationItemDrawView(), nullptr);
    ASSERT_NE(item->sketchItem(), nullptr);
    // The frame is still 16 x 16, because the border does not depend on the base, so (4, 4) lies
    // inside it.
    const QPointF point = item->mapToScene(QPointF(4, 4));
    drag(point, point + QPointF(30, 0), 6);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("sketchUndo"),
                                                                   QVariant::fromValue(item->source()));
    // Neither the drag nor the undo may change the picture when there is no canvas.
    EXPECT_EQ(source->image(), stored);
}

// Draws an upright sketch, a turned sketch and a picture for inspection by eye. The test itself
// checks that the first canvas exists and that the image could be written, not how it looks.
TEST_F(AnnotationItemSketchTest, Screenshot)
{
    AnnotationItemView *upright = placedSketch(0);
    ASSERT_NE(upright->annotationItemDrawView(), nullptr) << "no OpenGL 3.2 core context";
    stroke(upright, QPointF(20, 20), QPointF(180, 130));
    AnnotationItemView *turned = placedSketch(90, QPointF(1000, 300));
    stroke(turned, QPointF(20, 75), QPointF(180, 75));
    // The selected state is set directly, without a click, which would also reach the canvas and
    // paint.
    turned->setGestureType(AnnotationItemBaseView::Selected);

    auto picture = pictureSource(OVImageSource::ImageOverlay);
    picture->setBaseFrame(QRectF(1300, 600, 400, 300));
    QImage stamp(80, 40, QImage::Format_ARGB32_Premultiplied);
    stamp.fill(QColor(255, 200, 0));
    picture->setImage(stamp);
    AnnotationItemView *pictureItem = makeItem(picture, AnnotationItemView::Stored);
    pictureItem->setCurrentTime(0);
    pictureItem->setGestureType(AnnotationItemBaseView::Selected);

    QImage shot(1160, 640, QImage::Format_ARGB32_Premultiplied);
    shot.fill(QColor(40, 40, 40));
    QPainter painter(&shot);
    // A lighter area marks the canvas within the layer, so the places of the items can be judged
    // against it.
    painter.fillRect(QRectF(100, 40, 960, 540), QColor(90, 90, 90));
    // Without rectangles, render() fits the scene's rectangle into the whole image. The painter is
    // ended before the image is saved, so that the drawing is complete.
    m_scene.render(&painter);
    painter.end();
    // The name is relative, so the file lands in the directory the test is run from and replaces
    // an earlier one.
    EXPECT_TRUE(shot.save(QStringLiteral("annotation-items.png")));
}
