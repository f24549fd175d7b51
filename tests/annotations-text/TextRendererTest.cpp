/*
 * Draws short texts into transparent images and checks the ink's bounds and single pixels, or asks
 * the renderer for its measurements. The order is setLook, then setWidth, then paint or size,
 * since wrapping and alignment need both the font and the width. The expected sizes are Nimbus
 * Sans's proportions times the pixel size, so they hold only where the default look resolves to
 * that font.
 */
#include "app/annotations/text/TextRenderer.h"

#include "tests/annotations-text/InkBounds.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace {

// Blue fill and red outline share no colour channel, so a pixel tells which of the two painted it.
TextLook plainLook(const QString &text, double size)
{
    TextLook look;
    look.text = text;
    look.size = size;
    look.textColor = Qt::blue;
    look.outlineColor = Qt::red;
    look.thickness = 0;
    return look;
}

// The image's width is also the layout width, so lines wrap and align against the image's own
// edges.
QImage render(const TextLook &look, QSize size, double factor = 1)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    TextRenderer renderer;
    renderer.setLook(look, factor);
    renderer.setWidth(size.width());
    QPainter painter(&image);
    renderer.paint(painter, QRectF(QPointF(), QSizeF(size)));
    return image;
}

TEST(TextRenderer, CapitalHeightFollowsThePixelSize)
{
    // Nimbus Sans's capitals are 0.729 em tall, at any screen's dpi.
    const QRect h = inkBounds(render(plainLook(QStringLiteral("H"), 200), QSize(400, 300)));
    EXPECT_NEAR(h.height(), 146, 2);
    // The layer's scale multiplies the stored size, fractionally.
    const QRect half = inkBounds(render(plainLook(QStringLiteral("H"), 400), QSize(400, 300), 0.5));
    EXPECT_NEAR(half.height(), 146, 2);
}

TEST(TextRenderer, MeasuresWithTheFontItDraws)
{
    TextRenderer renderer;
    renderer.setLook(plainLook(QStringLiteral("HH"), 200), 1);
    // Nimbus Sans's H advances 0.722 em at 200 px, not a third more; its
    // line is 1.375 em.
    const std::vector<double> widths = renderer.prefixWidths({QStringLiteral("H"), QStringLiteral("H")});
    // There is one entry more than there are parts: the first is 0, and each later one is the
    // width up to the end of its part.
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_EQ(widths[0], 0);
    EXPECT_NEAR(widths[1], 144.4, 1);
    EXPECT_NEAR(widths[2], 288.8, 1);
    EXPECT_GT(renderer.lineHeight(), 200);
    EXPECT_LT(renderer.lineHeight(), 290);
    renderer.setWidth(1000);
    EXPECT_NEAR(renderer.size().width(), 288.8, 1);
}

TEST(TextRenderer, OutlineIsCentredOnTheEdgeOverTheFill)
{
    TextLook look = plainLook(QStringLiteral("H"), 200);
    // The outline straddles the edge, so 6 of its 12 px lie outside the letter and move the ink's
    // bounds by that much.
    look.thickness = 20; // 20 × 0.3 % of 200 px: 12 px wide
    const QImage outlined = render(look, QSize(400, 300));
    const QImage plain = render(plainLook(QStringLiteral("H"), 200), QSize(400, 300));
    const QRect fillInk = inkBounds(plain);
    const QRect outlineInk = inkBounds(outlined);
    EXPECT_NEAR(fillInk.left() - outlineInk.left(), 6, 1.5);
    EXPECT_NEAR(outlineInk.bottom() - fillInk.bottom(), 6, 1.5);

    const int row = fillInk.center().y() - 30; // through the stems, above the bar
    const int edge = fillInk.left();
    int stem = 0;
    while (qAlpha(plain.pixel(edge + stem, row)) > 127)
        ++stem;
    // The stem's middle must lie beyond the 6 px that the outline covers from either side; at 15
    // px the sample is 7 px in.
    ASSERT_GT(stem, 14) << "a stem wider than the outline's inner half on both sides";
    EXPECT_EQ(QColor(outlined.pixel(edge - 3, row)), QColor(Qt::red)) << "outside the stem";
    EXPECT_EQ(QColor(outlined.pixel(edge + 3, row)), QColor(Qt::red)) << "over the fill's edge";
    EXPECT_EQ(QColor(outlined.pixel(edge + stem / 2, row)), QColor(Qt::blue)) << "inside the stem";

    // Opacity applies once to the composed text: the outline over the fill
    // at 50 % is the outline at 50 %, with no fill showing through.
    look.textOpacity = 0.5;
    // Fading fill and outline separately would leave blue at about 64 and alpha at about 191 here.
    // The pixel is premultiplied, so red equals alpha.
    const QRgb half = render(look, QSize(400, 300)).pixel(edge + 3, row);
    EXPECT_NEAR(qAlpha(half), 128, 2);
    EXPECT_NEAR(qRed(half), 128, 2);
    EXPECT_EQ(qBlue(half), 0);
}

TEST(TextRenderer, AbsentColoursAreClearAndTheFieldFillsTheContent)
{
    TextLook look = plainLook(QStringLiteral("H"), 100);
    look.textColor = QColor();
    look.thickness = 20;
    look.outlineColor = QColor();
    EXPECT_TRUE(inkBounds(render(look, QSize(200, 150))).isEmpty());
    // Alpha 128 is just above the 127 that inkBounds skips, so the field counts as ink.
    look.fieldColor = QColor(0, 255, 0, 128);
    const QImage field = render(look, QSize(200, 150));
    EXPECT_EQ(inkBounds(field), QRect(0, 0, 200, 150));
    EXPECT_NEAR(qGreen(field.pixel(0, 0)), 128, 1) << "premultiplied";
}

TEST(TextRenderer, UnderlinesOnlyForAttributedOne)
{
    TextLook look = plainLook(QStringLiteral("HH"), 100);
    // H has no descender, so the ink's bottom edge moves down only when an underline is drawn.
    const int plainBottom = inkBounds(render(look, QSize(300, 200))).bottom();
    look.textAttributed = 1;
    EXPECT_GT(inkBounds(render(look, QSize(300, 200))).bottom(), plainBottom + 3);
    look.textAttributed = 2;
    EXPECT_EQ(inkBounds(render(look, QSize(300, 200))).bottom(), plainBottom);
}

TEST(TextRenderer, AlignsLinesInTheContentWidth)
{
    struct Case {
        int alignment;
        int left;
        int right;
    };
    // "H" at 100 px is about 57 px of ink in a 400 px width.
    const Case cases[] = {{0, 7, 64}, {1, 338, 393}, {2, 172, 229}, {3, 7, 64}, {7, 7, 64}, {-1, 7, 64}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alignment);
        TextLook look = plainLook(QStringLiteral("H"), 100);
        look.alignment = c.alignment;
        const QRect ink = inkBounds(render(look, QSize(400, 150)));
        EXPECT_NEAR(ink.left(), c.left, 4);
        EXPECT_NEAR(ink.right(), c.right, 4);
    }
}

TEST(TextRenderer, WrapsInsideAWordAndClipsToTheBox)
{
    TextRenderer renderer;
    renderer.setLook(plainLook(QStringLiteral("HHHHH"), 100), 1);
    renderer.setWidth(250); // three H of 72.2 px fit
    // A fourth H would need 288.8 px, so the word breaks into lines of three and two; the measured
    // width is that of the longer line, not the 250 allowed.
    EXPECT_NEAR(renderer.size().height(), 2 * renderer.lineHeight(), 1);
    EXPECT_NEAR(renderer.size().width(), 3 * 72.2, 1);

    // The second line is clipped away by a box one line high.
    QImage image(250, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.paint(painter, QRectF(0, 0, 250, renderer.lineHeight()));
    painter.end();
    EXPECT_LE(inkBounds(image).bottom(), int(renderer.lineHeight()));
}

TEST(TextRenderer, SplitsIntoWholeGraphemes)
{
    // These take four, four and two UTF-16 units, so splitting by QChar would tear them apart.
    const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    const QString accented = QStringLiteral("e\u0301");
    const QStringList parts = TextRenderer::graphemes(QStringLiteral("a") + thumb + QStringLiteral("b") + flag + accented);
    EXPECT_EQ(parts, QStringList({QStringLiteral("a"), thumb, QStringLiteral("b"), flag, accented}));
    EXPECT_TRUE(TextRenderer::graphemes(QString()).isEmpty());
}

} // namespace
