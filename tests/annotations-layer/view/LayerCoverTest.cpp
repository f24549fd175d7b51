// What the layer draws: an item's black cover hides all of its content
// outside the preview's canvas, its text included, and the content inside
// stays visible.

#include "app/annotations/item/AnnotationItemView.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "tests/annotations-layer/view/LayerFixture.h"
#include "tests/support/TestPaths.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace quiblet::test {
namespace {

class LayerCover : public LayerFixture {};

// The pixels of `image` in `area` that are neither transparent nor black.
int colouredPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) > 0 && (qRed(pixel) > 40 || qGreen(pixel) > 40 || qBlue(pixel) > 40))
                ++count;
        }
    }
    return count;
}

TEST_F(LayerCover, TheCoverHidesTextOutsideTheCanvas)
{
    // A large green text across the canvas's bottom edge (Qt y 570).
    const auto source = text(0, 10, QRectF(200, -120, 1200, 240));
    source->setText(QStringLiteral("HHHHHHHH"));
    source->parameter()->setTextFont(QFont(QStringLiteral("DejaVu Sans"), 160));
    source->parameter()->setTextColor(QColor(0, 255, 0));
    addToProject(source);
    showAt(1);
    annotations::AnnotationItemView *item = layer().itemOf(source);
    ASSERT_TRUE(item);
    QImage shown(layer().size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    QPainter painter(&shown);
    layer().render(&painter);
    painter.end();
    shown.save(quiblet::test::outputFolder("QUIBLET_SCREENSHOT_DIR") + QStringLiteral("/cover-over-text.png"));
    const QRect box = item->sceneBoundingRect().toAlignedRect().intersected(shown.rect());
    const QRect inside(box.left(), box.top(), box.width(), 570 - box.top() - 1);
    const QRect outside(box.left(), 571, box.width(), box.bottom() - 571);
    ASSERT_GT(outside.height(), 10);
    EXPECT_GT(colouredPixels(shown, inside), 100) << "the text shows inside the canvas";
    EXPECT_EQ(colouredPixels(shown, outside), 0) << "and nothing of it below";
}

} // namespace
} // namespace quiblet::test
