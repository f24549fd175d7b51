/*
 * Judges the animated text layer by the pixels it draws. A test makes a text source, wraps it in a
 * view item with addText, moves it with setCurrentTime and renders the scene into an image. That
 * image is compared with the export painter's, or reduced to a count of inked pixels, a strongest
 * alpha or a colour. Repaints are counted from the scene's own change signal. Scene, layer, video
 * and image share one size, so at project scale 1 a scene unit is a pixel and exact comparison is
 * possible.
 */
#include "app/annotations/text/TextFramePainter.h"
#include "app/annotations/textitem/AnnotationAnimationTextView.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "tests/annotations-textitem/TextSourceFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>

#include <gtest/gtest.h>

#include <functional>

using annotations::AnnotationAnimationTextView;

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 270;

QImage blank()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill, leftover memory would count as ink.
    image.fill(Qt::transparent);
    return image;
}

QImage layerPicture(QGraphicsScene &scene)
{
    QImage image = blank();
    QPainter painter(&image);
    // Source and target are the same rectangle, so the scene is drawn unscaled and unshifted.
    scene.render(&painter, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
    return image;
}

int differingPixels(const QImage &a, const QImage &b)
{
    // The second image is read at the first one's coordinates, so both must have the same size. A
    // difference in alpha alone counts too.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

int inkedPixels(const QImage &image)
{
    // Any alpha above 0 counts, so the soft edges of the glyphs are included.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

class AnimationTextLayer : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_project = std::make_shared<VideoDataManager>(m_folder.path());
        m_project->setScale(1);
        m_project->setVideoSize(QSizeF(kWidth, kHeight));
        m_scene.setSceneRect(0, 0, kWidth, kHeight);
    }

    AnnotationAnimationTextView *addText(const std::shared_ptr<OVTextSource> &source)
    {
        // From addItem on the scene owns the item. A test may ignore the pointer or delete it,
        // which also takes the item out of the scene.
        auto *item = new AnnotationAnimationTextView(source, m_project);
        m_scene.addItem(item);
        item->setLayer(QRectF(0, 0, kWidth, kHeight), QSizeF(kWidth, kHeight));
        return item;
    }

    // Members are destroyed in reverse order: the scene with its items first, then the project,
    // and the folder the project was opened on last.
    QTemporaryDir m_folder;
    std::shared_ptr<VideoDataManager> m_project;
    QGraphicsScene m_scene;
};

TEST_F(AnimationTextLayer, AtScaleOneEveryStyleMatchesTheExportFramePixelForPixel)
{
    const QRectF frame(120, 90, 240, 60);
    for (int style = 0; style <= 8; ++style) {
        // The thumb and its skin tone are two code points in four UTF-16 units but one visible
        // sign, so a style that handles the text sign by sign must not split them.
        const auto source = makeTextSource(QStringLiteral("Jump \u00e9 \U0001F44D\U0001F3FD"), style, frame);
        source->setRoteAngle(12);
        AnnotationAnimationTextView *item = addText(source);
        TextFramePainter exporter;
        TextFramePainter::Text text;
        text.look = textLookOfSource(*source);
        text.style = style;
        text.baseFrame = frame;
        // The times tried below, up to 1.9, stay inside these 2 seconds.
        text.duration = 2;
        // The turn: style 0 about its anchor (the box's bottom left here),
        // the spins none, the others about the bottom left of the box's
        // frame (8 further out); 12 degrees are drawn as 12.01.
        QTransform turn;
        if (style != 5 && style != 6) {
            const double inset = style == 0 ? 0 : 8;
            // Frames count y upwards and the image downwards, hence the subtraction from the
            // height. Style 0 turns about (120, 270 - 90) = (120, 180), the others about (112, 270
            // - 82) = (112, 188).
            const QPointF pivot(frame.x() - inset, kHeight - (frame.y() - inset));
            // Moving to the pivot, turning and moving back leaves the pivot where it is; a bare
            // rotate would swing the text about the image's top left corner.
            turn.translate(pivot.x(), pivot.y());
            turn.rotate(12.01);
            turn.translate(-pivot.x(), -pivot.y());
        }
        for (double t : {0.1, 0.5, 1.9}) {
            SCOPED_TRACE(testing::Message() << "style " << style << " at " << t);
            item->setCurrentTime(t);
            // The hosting box maps the view by its turn.
            item->setTransform(item->layerTurn());
            QImage expected = blank();
            QPainter painter(&expected);
            painter.setTransform(turn);
            exporter.paint(painter, QSizeF(kWidth, kHeight), text, t, kWidth, 1);
            painter.end();
            const QImage shown = layerPicture(m_scene);
            EXPECT_EQ(differingPixels(shown, expected), 0);
            // Midway every style but the marquees shows its text.
            if (t == 0.5 && style < 7) {
                // Two blank pictures would match as well, so this proves that there was something
                // to compare.
                EXPECT_GT(inkedPixels(shown), 200);
            }
        }
        // Removed before the next style, or its text would still be in the scene and in the next
        // picture.
        delete item;
    }
}

TEST_F(AnimationTextLayer, FollowsTheProjectScaleAndTheSourceStartTime)
{
    const auto source = makeTextSource(QStringLiteral("HI"), 0, QRectF(100, 100, 200, 50));
    AnnotationAnimationTextView *item = addText(source);
    item->setCurrentTime(0);
    const int full = inkedPixels(layerPicture(m_scene));
    m_project->setScale(0.5);
    // Only the scale has changed, not the time; this call has the view take it up.
    item->refreshAnimationUI();
    const int half = inkedPixels(layerPicture(m_scene));
    // Half the size in each direction: about a quarter of the ink.
    EXPECT_NEAR(double(half) / full, 0.25, 0.06);

    // Spin back fades in over the first 0.8 s counted from the source's
    // start: at project time 5.1 a text starting at 5 is at 30 %.
    m_project->setScale(1);
    source->setAnimationTextType(6);
    source->setStartTime(5);
    item->setCurrentTime(5.1);
    const QImage faded = layerPicture(m_scene);
    // Soft glyph edges are fainter than the fade itself, so the highest alpha in the picture is
    // the one that tells the opacity.
    int strongest = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            strongest = std::max(strongest, qAlpha(faded.pixel(x, y)));
    // 0.3 * 255 is 76.5, so a strongest alpha from 74 to 79 passes.
    EXPECT_NEAR(strongest, 0.3 * 255, 3);
}

TEST_F(AnimationTextLayer, TheRecordsSwitchTurnsTheStyleOff)
{
    const auto source = makeTextSource(QStringLiteral("HI"), 1, QRectF(100, 100, 200, 50));
    AnnotationAnimationTextView *item = addText(source);
    item->setCurrentTime(0);
    // Fly in from the left starts off the picture.
    EXPECT_EQ(inkedPixels(layerPicture(m_scene)), 0);
    // No new time is set after the switch: the same moment that showed nothing must now show the
    // text in place.
    source->parameter()->setIsSupportAnimationText(false);
    EXPECT_EQ(item->animationTextType(), 0);
    EXPECT_GT(inkedPixels(layerPicture(m_scene)), 100);
}

// The strongest colour of the inked pixels, as (r, g, b) sums.
QColor inkColour(const QImage &image)
{
    // The first pixel with the highest alpha wins, since an equal one does not replace it. A
    // picture without ink gives an invalid colour.
    QColor strongest;
    int alpha = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > alpha) {
                alpha = qAlpha(image.pixel(x, y));
                strongest = QColor::fromRgba(image.pixel(x, y));
            }
    return strongest;
}

TEST_F(AnimationTextLayer, ALookChangedWhilePlayingShowsAtTheNextStep)
{
    const auto source = makeTextSource(QStringLiteral("HI"), 0, QRectF(100, 100, 200, 50));
    // An invalid colour leaves no outline ink to compete with the fill, whose white and later blue
    // are what the test reads.
    source->parameter()->setOutlineColor(QColor());
    AnnotationAnimationTextView *item = addText(source);
    item->setIsPlay(true);
    item->setCurrentTime(0.2);
    EXPECT_EQ(inkColour(layerPicture(m_scene)), QColor(255, 255, 255));
    source->parameter()->setTextColor(QColor(0, 0, 255));
    // Playing: the change waits for the next step, which shows it.
    item->setCurrentTime(0.2 + 1.0 / 30);
    EXPECT_EQ(inkColour(layerPicture(m_scene)), QColor(0, 0, 255));
    source->setText(QStringLiteral("HI THERE"));
    // Taken before the next step, so this is still the ink of the short text; the step after it
    // must show more.
    const int shorter = inkedPixels(layerPicture(m_scene));
    item->setCurrentTime(0.2 + 2.0 / 30);
    EXPECT_GT(inkedPixels(layerPicture(m_scene)), shorter);
}

// Steps that draw the same leave the layer alone; a moving style, a look
// change and a new frame each mark it for a repaint.
TEST_F(AnimationTextLayer, OnlyAStepThatDrawsDifferentlyRepaints)
{
    const auto still = makeTextSource(QStringLiteral("STILL"), 0, QRectF(40, 40, 200, 50));
    const auto flying = makeTextSource(QStringLiteral("FLY"), 1, QRectF(40, 150, 200, 50));
    AnnotationAnimationTextView *stillItem = addText(still);
    AnnotationAnimationTextView *flyingItem = addText(flying);
    int repaints = 0;
    // The scene gathers its changes and emits this signal from the event loop, not from within the
    // call that caused them.
    QObject::connect(&m_scene, &QGraphicsScene::changed, &m_scene, [&](const QList<QRectF> &regions) {
        repaints += int(regions.size());
    });
    const auto repaintsAfter = [&](const std::function<void()> &step) {
        // Delivers what earlier steps left pending before the count is cleared. The second pass
        // below then brings in the regions of this step alone.
        QCoreApplication::processEvents();
        repaints = 0;
        step();
        QCoreApplication::processEvents();
        return repaints;
    };
    // Both items get a first time before anything is measured, so the steps below are compared
    // with a picture already drawn.
    stillItem->setCurrentTime(0.5);
    flyingItem->setCurrentTime(0.1);
    EXPECT_EQ(repaintsAfter([&] { stillItem->setCurrentTime(0.5 + 1.0 / 30); }), 0) << "a still text, a new time";
    EXPECT_EQ(repaintsAfter([&] { stillItem->refreshAnimationUI(); }), 0) << "nothing changed";
    EXPECT_GT(repaintsAfter([&] { flyingItem->setCurrentTime(0.1 + 1.0 / 30); }), 0) << "flying in";
    // A colour change needs no further call to be repainted, whereas the new frame below is
    // followed by a refresh.
    EXPECT_GT(repaintsAfter([&] { still->parameter()->setTextColor(QColor(255, 0, 0)); }), 0) << "a new colour";
    EXPECT_GT(repaintsAfter([&] {
        still->setBaseFrame(QRectF(60, 40, 200, 50));
        stillItem->refreshAnimationUI();
    }), 0) << "a new frame";
}

TEST_F(AnimationTextLayer, AScreenshotOfEveryStyleMidway)
{
    QImage sheet(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(42, 42, 42));
    QPainter painter(&sheet);
    for (int style = 0; style <= 8; ++style) {
        const auto source = makeTextSource(QStringLiteral("Style %1").arg(style), style,
                                           QRectF(20 + 150 * (style % 3), 10 + 90 * (2 - style / 3), 140, 50), 24);
        addText(source)->setCurrentTime(0.3);
    }
    // All nine items are still in the scene, so one render draws the whole sheet.
    m_scene.render(&painter, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
    painter.end();
    ASSERT_TRUE(sheet.save(screenshotFolder() + QStringLiteral("/layer-styles.png")));
}

} // namespace
