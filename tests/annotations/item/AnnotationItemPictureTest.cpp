// Picture and sticker content: the GIF frame for a time and the fit.

#include "tests/annotations/item/AnnotationItemViewFixture.h"

#include "app/annotations/content/AnnotationItemImageView.h"

#include <cmath>
#include <limits>

using namespace annotations;
using namespace annotations::test;

namespace {

class AnnotationItemPictureTest : public AnnotationItemViewFixture {
protected:
    // A GIF source of four one-colour frames, starting at 10 s.
    std::shared_ptr<OVImageSource> gif(double duration)
    {
        auto source = pictureSource(OVImageSource::ImageOverlay);
        QList<QImage> frames;
        for (int i = 0; i < 4; ++i) {
            QImage frame(8, 8, QImage::Format_ARGB32);
            frame.fill(QColor(i * 60, 0, 0));
            frames << frame;
        }
        source->setGifImageArray(frames);
        source->setGifcount(4);
        source->setIsGif(true);
        source->setGifDuration(duration);
        source->setStartTime(10);
        return source;
    }
    static int frameShown(const AnnotationItemView *item)
    {
        return qRed(item->annotationItemImageView()->image().pixel(0, 0)) / 60;
    }
};

} // namespace

TEST_F(AnnotationItemPictureTest, GifFrameForTheTime)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double duration, time;
        int frame;
    };
    const Case cases[] = {
        {2.0, 10.0 + 5.0, 2},  // 2.5 loops: fraction 0.5 of four frames
        {2.0, 12.0, 3},        // exactly one loop: the last frame
        {2.0, 10.4, 0},
        {2.0, 11.5, 3},
        {2.0, 9.0, 0},         // before the start
        {0.0, 15.0, 0},        // no loop length: the first frame
        {-1.0, 15.0, 0},
        {nan, 15.0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " at " << c.time);
        AnnotationItemView *item = makeItem(gif(c.duration), 0);
        item->setCurrentTime(c.time);
        EXPECT_EQ(frameShown(item), c.frame);
        delete item;
    }
}

TEST_F(AnnotationItemPictureTest, PictureKeepsItsAspectInsideTheBox)
{
    auto source = pictureSource(OVImageSource::ImageOverlay);
    QImage wide(80, 40, QImage::Format_ARGB32);
    wide.fill(Qt::green);
    source->setImage(wide);
    AnnotationItemView *item = makeItem(source, 0);
    item->setCurrentTime(0);
    // Content 200 x 150 at (8, 8): the 2:1 picture fills the width, centred.
    EXPECT_EQ(item->annotationItemImageView()->boundingRect(), QRectF(8, 8, 200, 150));
    EXPECT_EQ(item->annotationItemImageView()->pictureRect(), QRectF(8, 33, 200, 100));

    source->setBaseFrame(QRectF(200, 100, 100, 600));
    item->refreshFrame();
    EXPECT_EQ(item->annotationItemImageView()->pictureRect(), QRectF(8, 145.5, 50, 25));
}
