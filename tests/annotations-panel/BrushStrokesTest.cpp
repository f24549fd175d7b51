// The panel's brush buttons on real sketch items: each button loads its
// brush into the current sketch, so strokes drawn the same way differ from
// brush to brush, and the eraser takes paint away. Needs OpenGL (run under
// xvfb-run on Mesa).

#include "tests/annotations-panel/BrushPanelFixture.h"
#include "tests/annotations/item/AnnotationItemViewFixture.h"

#include "app/annotations/content/AnnotationItemDrawView.h"
#include "app/annotations/panel/BrushPanelView.h"
#include "app/shell/widgets/StatusButton.h"

#include <QtGui/QPainter>
#include <QtTest/QTest>

using namespace annotations;
using namespace annotations::test;

namespace {

constexpr int kColourDelayMs = 260;

class BrushStrokes : public AnnotationItemViewFixture {
protected:
    void SetUp() override
    {
        AnnotationItemViewFixture::SetUp();
        resetBrush();
        GeneralModel &model = GeneralModel::shared();
        model.setCurrentBrushSize(12);
        model.setCurrentBrushColor(QColor(255, 0, 0));
        model.setOpenAnnotationType(QStringLiteral("Sketch"));
        m_panel = std::make_unique<BrushPanelView>();
        m_panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    }
    void TearDown() override
    {
        m_panel.reset();
        AnnotationItemViewFixture::TearDown();
        resetBrush();
    }

    // A just-placed sketch, the project's current source.
    AnnotationItemView *currentSketch()
    {
        AnnotationItemView *item = makeItem(pictureSource(OVImageSource::ImageSketch), AnnotationItemView::Placed);
        m_project->setCurrentSource(item->source());
        QTest::qWait(kColourDelayMs);
        return item;
    }
    void choose(int brushType)
    {
        QTest::mouseClick(m_panel->brushButton(brushType), Qt::LeftButton);
        QTest::qWait(kColourDelayMs);
    }
    // The same wavy stroke across the canvas every time.
    void stroke(AnnotationItemView *item)
    {
        const QPointF inset(8, 8);
        send(QEvent::GraphicsSceneMousePress, item->mapToScene(QPointF(20, 75) + inset));
        for (int step = 1; step <= 32; ++step)
            send(QEvent::GraphicsSceneMouseMove,
                 item->mapToScene(QPointF(20 + 5 * step, 75 + ((step / 4) % 2 ? 12 : -12)) + inset));
        send(QEvent::GraphicsSceneMouseRelease, item->mapToScene(QPointF(180, 75) + inset));
    }
    static QImage picture(const AnnotationItemView *item)
    {
        return std::static_pointer_cast<OVImageSource>(item->source())
            ->image()
            .convertToFormat(QImage::Format_ARGB32);
    }

    std::unique_ptr<BrushPanelView> m_panel;
};

// The ink of a picture: its alpha summed over every pixel.
double ink(const QImage &image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

TEST_F(BrushStrokes, EachButtonLoadsItsOwnBrushAndTheEraserClears)
{
    std::vector<QImage> strokes;
    for (int type = 0; type < 4; ++type) {
        AnnotationItemView *item = currentSketch();
        ASSERT_NE(item->annotationItemDrawView(), nullptr) << "no OpenGL 3.2 core context";
        choose(type);
        ASSERT_EQ(GeneralModel::shared().currentBrushType(), type);
        stroke(item);
        strokes.push_back(picture(item));
        EXPECT_GT(ink(strokes.back()), 0) << "brush " << type << " painted nothing";
        item->setVisible(false);
    }
    // The same brush twice lays the same ink, to within its grain, so a
    // difference between two brushes is theirs.
    const auto apart = [](double a, double b) { return std::abs(a - b) / std::max(a, b); };
    AnnotationItemView *again = currentSketch();
    choose(0);
    stroke(again);
    EXPECT_LT(apart(ink(picture(again)), ink(strokes[0])), 0.005);
    again->setVisible(false);
    for (size_t a = 0; a < strokes.size(); ++a)
        for (size_t b = a + 1; b < strokes.size(); ++b)
            EXPECT_GT(apart(ink(strokes[a]), ink(strokes[b])), 0.01) << "brushes " << a << " and " << b;

    // The eraser over a pencil stroke.
    AnnotationItemView *erased = currentSketch();
    choose(0);
    stroke(erased);
    const double painted = ink(picture(erased));
    ASSERT_GT(painted, 0);
    choose(4);
    EXPECT_TRUE(m_panel->brushButton(4)->isSelected());
    stroke(erased);
    const QImage afterErasing = picture(erased);
    EXPECT_LT(ink(afterErasing), painted / 10) << "the eraser left most of the stroke";
    EXPECT_EQ(qAlpha(afterErasing.pixel(100, 75)), 0);
    strokes.push_back(afterErasing);

    // The five pictures side by side, on grey.
    QImage shot(5 * 210, 160, QImage::Format_ARGB32_Premultiplied);
    shot.fill(QColor(90, 90, 90));
    QPainter painter(&shot);
    for (size_t i = 0; i < strokes.size(); ++i)
        painter.drawImage(QPointF(5 + 210.0 * double(i), 5), strokes[i]);
    painter.end();
    EXPECT_TRUE(shot.save(screenshotFolder() + QStringLiteral("/brush-strokes.png")));
}

} // namespace
