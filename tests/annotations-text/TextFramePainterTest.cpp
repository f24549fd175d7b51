#include "app/annotations/text/TextFramePainter.h"

#include "tests/annotations-text/InkBounds.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

TextFramePainter::Text sample(int style)
{
    TextFramePainter::Text text;
    text.look.text = QStringLiteral("HI");
    text.look.size = 40;
    text.style = style;
    text.baseFrame = QRectF(100, 20, 120, 50); // y-up in a 400 × 200 frame
    text.duration = 2;
    return text;
}

QImage frameAt(TextFramePainter &painter, const TextFramePainter::Text &text, double t)
{
    QImage frame(400, 200, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    painter.paint(frame, text, t, 400, 1);
    return frame;
}

TEST(TextFramePainter, DrawsTheTextInItsStoredFrameInVideoPixels)
{
    TextFramePainter painter;
    const QRect ink = inkBounds(frameAt(painter, sample(0), 0));
    ASSERT_FALSE(ink.isEmpty());
    // Stored y-up 20..70 is rows 130..180 of the frame; the text sits at
    // the top of its frame.
    EXPECT_GE(ink.left(), 100);
    EXPECT_LE(ink.right(), 220);
    EXPECT_GE(ink.top(), 130);
    EXPECT_LE(ink.bottom(), 180);
}

TEST(TextFramePainter, FollowsTheStyleAtEachTime)
{
    TextFramePainter painter;
    // Fly in from the left starts just off the frame's left edge.
    EXPECT_TRUE(inkBounds(frameAt(painter, sample(1), 0)).isEmpty());
    EXPECT_GE(inkBounds(frameAt(painter, sample(1), 1)).left(), 100);
    // Spin back is gone once the annotation ends.
    TextFramePainter spin;
    EXPECT_FALSE(inkBounds(frameAt(spin, sample(6), 1)).isEmpty());
    EXPECT_TRUE(inkBounds(frameAt(spin, sample(6), 2)).isEmpty());
    // The jump's characters end on the text's line, inside the doubled box.
    TextFramePainter jump;
    const QRect settled = inkBounds(frameAt(jump, sample(3), 1));
    const QRect still = inkBounds(frameAt(*std::make_unique<TextFramePainter>(), sample(0), 1));
    EXPECT_NEAR(settled.left(), still.left(), 2);
    EXPECT_NEAR(settled.width(), still.width(), 3);
}

TEST(TextFramePainter, TurnsTheTextLikeTheLayer)
{
    // Low enough in the frame that the turned text stays inside it.
    TextFramePainter::Text text = sample(0);
    text.baseFrame.moveTop(80);
    const QRect upright = inkBounds(frameAt(*std::make_unique<TextFramePainter>(), text, 0));
    text.rotation = 90;
    TextFramePainter painter;
    const QRect turned = inkBounds(frameAt(painter, text, 0));
    EXPECT_NEAR(turned.width(), upright.height(), 3);
    EXPECT_NEAR(turned.height(), upright.width(), 3);
}

} // namespace

namespace {

int highestAlpha(const QImage &frame)
{
    int highest = 0;
    for (int y = 0; y < frame.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) highest = std::max(highest, qAlpha(line[x]));
    }
    return highest;
}

TEST(TextFramePainter, AnimatedOpacityMultipliesTheTextsOwn)
{
    // The styles that fade their text scale the text's own opacity; they
    // never stand in for it.
    for (const int style : {1, 2, 5, 6}) {
        SCOPED_TRACE(style);
        TextFramePainter::Text text = sample(style);
        TextFramePainter opaquePainter;
        const int opaque = highestAlpha(frameAt(opaquePainter, text, 1));
        ASSERT_GT(opaque, 100);
        text.look.textOpacity = 0.5;
        TextFramePainter halfPainter;
        EXPECT_NEAR(highestAlpha(frameAt(halfPainter, text, 1)), opaque * 0.5, 3);
    }
}

} // namespace
