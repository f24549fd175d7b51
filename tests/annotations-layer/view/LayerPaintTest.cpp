// The layer's drawing is kept between paints and drawn again only where the
// scene changed: what it shows after a time step is the step's result, with
// nothing left where an item was before, also when the layer is painted
// again with nothing changed.

#include "app/annotations/item/AnnotationItemView.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "tests/annotations-layer/view/LayerFixture.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

#include <functional>

namespace quiblet::test {
namespace {

// Compared by name, so a failure reads as a colour.
QString colourAt(const QImage &image, QPoint point)
{
    return image.pixelColor(point).name(QColor::HexArgb);
}

QString named(const QColor &colour)
{
    return colour.name(QColor::HexArgb);
}

QVariantMap pointKey(double time, QPointF point)
{
    return {{QStringLiteral("time"), time}, {QStringLiteral("point"), point}};
}

class LayerPaint : public LayerFixture {};

TEST_F(LayerPaint, ShowsEachStepWithoutTrailsOrStaleParts)
{
    // A red picture moving 600 points to the right over 2 s, shown 0-9 s.
    const auto source = picture(0, 9, QRectF(100, 200, 200, 100));
    source->parameter()->setPositionArray({pointKey(0, {100, 200}), pointKey(2, {1300, 200})});
    addToProject(source);

    showAt(0);
    ASSERT_TRUE(layer().itemOf(source));
    const QPoint before = layer().itemOf(source)->sceneBoundingRect().center().toPoint();
    EXPECT_EQ(colourAt(layer().grab().toImage(), before), named(Qt::red));

    showAt(2);
    ASSERT_TRUE(layer().itemOf(source));
    const QPoint after = layer().itemOf(source)->sceneBoundingRect().center().toPoint();
    ASSERT_GT(after.x() - before.x(), 200);

    struct Row {
        const char *name;
        std::function<void()> step;
        QColor atBefore;
        QColor atAfter;
    };
    const QColor clear(0, 0, 0, 0);
    const Row rows[] = {
        {"moved", [] {}, clear, Qt::red},
        // Painted again through the window with nothing changed.
        {"repainted", [this] {
             layer().viewport()->repaint();
             QCoreApplication::processEvents();
         }, clear, Qt::red},
        {"back", [this] { showAt(0); }, Qt::red, clear},
        {"hidden", [this] { showAt(9.5); }, clear, clear},
    };
    for (const Row &row : rows) {
        row.step();
        const QImage shown = layer().grab().toImage();
        EXPECT_EQ(colourAt(shown, before), named(row.atBefore)) << row.name;
        EXPECT_EQ(colourAt(shown, after), named(row.atAfter)) << row.name;
    }
    screenshot(QStringLiteral("layer-paint-hidden"));
}

} // namespace
} // namespace quiblet::test
