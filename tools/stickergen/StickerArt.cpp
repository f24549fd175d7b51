/*
 * Draws sticker art in code: animated faces one frame at a time, plain symbols, coloured labels,
 * and small SVG icons for the packs. Each raster function starts from blank(), passes its painter
 * through prepare(), and picks the drawing by number, with the last drawing as the default case.
 * Coordinates are fixed pixels around the centre (120, 120), so the art does not scale with kSide.
 * The helpers change the painter's pen and brush and do not restore them, so each step must set
 * what it needs, and later shapes cover earlier ones.
 */
#include "tools/stickergen/StickerArt.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace stickergen {

namespace {

// The fill is needed because a new QImage holds uninitialised pixels; without it the area around
// the art would show garbage.
QImage blank()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void prepare(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
}

// packIconSvg() repeats this colour and kFace as hex text (#3B2A1A and #FFC92E), so a change here
// does not reach the icons.
const QColor kOutline(0x3B, 0x2A, 0x1A);
const QColor kFace(0xFF, 0xC9, 0x2E);

// A pen is centred on its path, so half the width falls outside the shape: the face of radius 104
// with the default width reaches 108 from the centre.
QPen outline(double width = 8)
{
    return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A face disc with an outline; `tint` colours it (the angry face reddens).
void face(QPainter &painter, const QColor &tint = kFace)
{
    painter.setPen(outline());
    painter.setBrush(tint);
    painter.drawEllipse(QPointF(120, 120), 104, 104);
}

// Openness scales only the height: 1.0 gives a half-height of 15 and 1.2 gives 18.
void eye(QPainter &painter, const QPointF &centre, double openness)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kOutline);
    if (openness < 0.15) {
        painter.setPen(outline(7));
        painter.drawLine(centre + QPointF(-12, 0), centre + QPointF(12, 0));
        return;
    }
    painter.drawEllipse(centre, 11, 15 * openness);
}

// Depth places the curve's control point, and the curve itself gets only half as far: depth 40 at
// y = 150 puts the lowest point at 170. A negative depth bends the mouth into a frown.
void smile(QPainter &painter, double width, double depth, double y = 150)
{
    QPainterPath path(QPointF(120 - width, y));
    path.quadTo(QPointF(120, y + depth), QPointF(120 + width, y));
    painter.setPen(outline(8));
    // Without this the brush left by face() or eye() would fill the area between the curve and its
    // chord.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

// The point lies 0.3 of the size below the centre and the notch 0.35 above it, with the lobes
// higher still. The shape therefore sits high, and callers that want it centred move it down.
QPainterPath heartPath(const QPointF &centre, double size)
{
    QPainterPath path;
    const double s = size / 100;
    path.moveTo(centre + QPointF(0, 30 * s));
    path.cubicTo(centre + QPointF(-70 * s, -20 * s), centre + QPointF(-35 * s, -75 * s), centre + QPointF(0, -35 * s));
    path.cubicTo(centre + QPointF(35 * s, -75 * s), centre + QPointF(70 * s, -20 * s), centre + QPointF(0, 30 * s));
    return path;
}

QPainterPath starPath(const QPointF &centre, double outer, double inner, int points = 5, double turn = -90)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double radius = i % 2 ? inner : outer;
        // Outer and inner corners alternate at equal angles: 5 points give 10 corners 36 degrees
        // apart. Since y grows downward, a turn of -90 puts the first outer corner at the top.
        const double angle = (turn + i * 180.0 / points) * std::numbers::pi / 180;
        const QPointF point = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0) path.moveTo(point);
        else path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// A closed polygon through the points.
QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    for (const QPointF &point : points) {
        // The first point needs moveTo(), because lineTo() on an empty path would start from (0,
        // 0).
        if (path.elementCount() == 0) path.moveTo(point);
        else path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// Leaves its pen and brush set on the painter, so a stroke drawn afterwards must choose its own.
void fillShape(QPainter &painter, const QPainterPath &path, const QColor &colour, double pen = 8)
{
    painter.setPen(outline(pen));
    painter.setBrush(colour);
    painter.drawPath(path);
}

} // namespace

// Frames count from 0 to frames - 1, and frames must not be 0. A number outside 1 to 7 gives the
// sleepy face.
QImage expressionFrame(int number, int frame, int frames)
{
    QImage image = blank();
    QPainter painter(&image);
    prepare(painter);
    // t stops short of 1, so the last frame does not repeat the first: with 8 frames it runs from
    // 0 to 0.875. The cast keeps the division from being an integer one.
    const double t = double(frame) / frames;            // 0 .. 1 over the loop
    // Being 0 at both ends of the loop, wave lets a motion close without a jump; with 8 frames it
    // is 0, 0.5 and 1 at frames 0, 2 and 4. Motions driven by t alone start over abruptly.
    const double wave = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * t); // 0 .. 1 .. 0
    switch (number) {
    case 1: // a smile that blinks
        face(painter);
        // The eyes shut for a single frame, number 4 of 8, as 0.1 is under the limit at which
        // eye() draws a lid.
        eye(painter, {88, 98}, frame == frames / 2 ? 0.1 : 1.0);
        eye(painter, {152, 98}, frame == frames / 2 ? 0.1 : 1.0);
        smile(painter, 48, 40);
        break;
    case 2: { // laughing: the mouth opens and closes
        face(painter);
        painter.setPen(outline(7));
        painter.setBrush(Qt::NoBrush);
        // drawArc() takes sixteenths of a degree counterclockwise from three o'clock, so this is
        // the upper half of the ellipse: an eye squeezed shut by laughing.
        painter.drawArc(QRectF(72, 86, 32, 24), 0, 180 * 16);
        painter.drawArc(QRectF(136, 86, 32, 24), 0, 180 * 16);
        QPainterPath mouth(QPointF(70, 140));
        mouth.lineTo(170, 140);
        // The control point moves from y = 170 to 200, which takes the lower lip from 155 to 170.
        // The 0.4 keeps the mouth partly open when wave is 0.
        mouth.quadTo(QPointF(120, 150 + 50 * (0.4 + 0.6 * wave)), QPointF(70, 140));
        fillShape(painter, mouth, QColor(0xC0, 0x30, 0x3A), 7);
        break;
    }
    case 3: // a wink
        face(painter);
        eye(painter, {88, 98}, 1.0);
        // Openness falls from 1.0 to 0.05, and the lid line takes over once wave passes about
        // 0.89; with 8 frames that is frame 4 alone.
        eye(painter, {152, 98}, 1.0 - 0.95 * wave);
        smile(painter, 40, 30 + 10 * wave);
        break;
    case 4: // surprised: the mouth pulses
        face(painter);
        eye(painter, {88, 92}, 1.2);
        eye(painter, {152, 92}, 1.2);
        painter.setPen(outline(7));
        painter.setBrush(QColor(0x7A, 0x2A, 0x20));
        painter.drawEllipse(QPointF(120, 160), 16 + 8 * wave, 20 + 10 * wave);
        break;
    case 5: { // sad with a falling tear
        face(painter, QColor(0xF2, 0xD0, 0x60));
        eye(painter, {88, 100}, 0.8);
        eye(painter, {152, 100}, 0.8);
        smile(painter, 36, -26, 168);
        QPainterPath tear;
        // Follows t rather than wave, so the tear only falls, from y = 122 toward 182, and then
        // starts again at the top.
        const QPointF drop(156, 122 + 60 * t);
        tear.moveTo(drop + QPointF(0, -16));
        tear.quadTo(drop + QPointF(12, 4), drop + QPointF(0, 10));
        tear.quadTo(drop + QPointF(-12, 4), drop + QPointF(0, -16));
        painter.setPen(QPen(QColor(0x1E, 0x6F, 0xC8), 3));
        painter.setBrush(QColor(0x6C, 0xB8, 0xFF));
        painter.drawPath(tear);
        break;
    }
    case 6: // angry: the face reddens
        // At wave 0 this equals kFace; at wave 1 green drops from 201 to 57 and blue from 46 to
        // 30, while red stays at 255.
        face(painter, QColor(0xFF, int(0xC9 - 0x90 * wave), int(0x2E - 0x10 * wave)));
        painter.setPen(outline(8));
        painter.drawLine(QPointF(66, 76), QPointF(106, 92));
        painter.drawLine(QPointF(174, 76), QPointF(134, 92));
        eye(painter, {90, 108}, 0.7);
        eye(painter, {150, 108}, 0.7);
        smile(painter, 34, -18, 170);
        break;
    case 7: { // in love: heart eyes beating
        face(painter);
        // The hearts swing between 0.85 and 1.15 of size 38, that is from 32.3 to 43.7.
        const double beat = 0.85 + 0.3 * wave;
        painter.setPen(QPen(QColor(0x8A, 0x10, 0x20), 3));
        painter.setBrush(QColor(0xE8, 0x24, 0x40));
        painter.drawPath(heartPath({86, 100}, 38 * beat));
        painter.drawPath(heartPath({154, 100}, 38 * beat));
        smile(painter, 44, 36);
        break;
    }
    default: { // sleepy: a "z" floats up
        face(painter);
        painter.setPen(outline(7));
        painter.drawLine(QPointF(74, 104), QPointF(104, 104));
        painter.drawLine(QPointF(136, 104), QPointF(166, 104));
        painter.setBrush(QColor(0x7A, 0x2A, 0x20));
        painter.drawEllipse(QPointF(120, 160), 10, 12);
        const double rise = 50 * t;
        const QPointF z(178, 70 - rise);
        QPainterPath letter(z);
        letter.lineTo(z + QPointF(26, 0));
        letter.lineTo(z + QPointF(0, 26));
        letter.lineTo(z + QPointF(26, 26));
        QColor ink(0x3F, 0x5F, 0xD8);
        // The letter fades as it rises, down to an alpha near 0.2, which softens its jump back to
        // the start of the loop.
        ink.setAlphaF(1.0 - 0.8 * t);
        painter.setPen(QPen(ink, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(letter);
        break;
    }
    }
    return image;
}

// Numbers 1 to 11 have their own case; others give the question mark.
QImage basicSticker(int number)
{
    QImage image = blank();
    QPainter painter(&image);
    prepare(painter);
    const QPointF c(120, 120);
    switch (number) {
    case 1: fillShape(painter, heartPath(c + QPointF(0, 30), 190), QColor(0xE8, 0x24, 0x40)); break;
    // A five-pointed star reaches 108 above its centre but only about 87 below, so it is moved
    // down 8 to look centred.
    case 2: fillShape(painter, starPath(c + QPointF(0, 8), 108, 46), QColor(0xFF, 0xC8, 0x1E)); break;
    case 3: { // a right arrow
        const QPainterPath arrow = polygon({{24, 92}, {130, 92}, {130, 44}, {216, 120}, {130, 196}, {130, 148}, {24, 148}});
        fillShape(painter, arrow, QColor(0x2E, 0x9B, 0xF0));
        break;
    }
    case 4: { // a speech bubble
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(20, 30, 200, 140), 40, 40);
        QPainterPath tail(QPointF(70, 160));
        tail.lineTo(50, 216);
        tail.lineTo(120, 166);
        // Uniting the two paths gives one outline around both; drawn separately, a line would
        // cross the place where the tail joins the bubble.
        fillShape(painter, bubble.united(tail), Qt::white);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kOutline);
        for (int i = 0; i < 3; ++i) painter.drawEllipse(QPointF(80 + 40 * i, 100), 12, 12);
        break;
    }
    case 5: { // a tick
        QPainterPath tick(QPointF(40, 126));
        tick.lineTo(98, 184);
        tick.lineTo(204, 60);
        // The same path is stroked twice, 44 wide in dark and then 28 in colour, which leaves a
        // border of (44 - 28) / 2 = 8, the usual outline width. The path is open and the painter
        // still has no brush, so nothing is filled.
        painter.setPen(QPen(kOutline, 44, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
        painter.setPen(QPen(QColor(0x2E, 0xC2, 0x5A), 28, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
        break;
    }
    case 6: { // a cross
        // Both dark bars are drawn before both coloured ones. Finishing one bar at a time would
        // leave dark edges across the middle of the cross.
        for (const auto &[pen, colour] : {std::pair{44.0, kOutline}, std::pair{28.0, QColor(0xE8, 0x3B, 0x3B)}}) {
            painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(54, 54), QPointF(186, 186));
            painter.drawLine(QPointF(186, 54), QPointF(54, 186));
        }
        break;
    }
    case 7: { // lightning
        const QPainterPath bolt = polygon({{140, 16}, {52, 136}, {112, 136}, {92, 224}, {190, 96}, {128, 96}});
        fillShape(painter, bolt, QColor(0xFF, 0xD8, 0x2A));
        break;
    }
    case 8: { // the sun
        painter.setPen(QPen(QColor(0xF5, 0x8A, 0x1F), 12, Qt::SolidLine, Qt::RoundCap));
        // Twelve rays, 30 degrees apart. Their round caps begin at 78 - 6 = 72 and the disc with
        // its outline ends at 66, which leaves a gap of 6.
        for (int i = 0; i < 12; ++i) {
            const double a = i * std::numbers::pi / 6;
            painter.drawLine(c + QPointF(78 * std::cos(a), 78 * std::sin(a)), c + QPointF(108 * std::cos(a), 108 * std::sin(a)));
        }
        painter.setPen(outline());
        painter.setBrush(QColor(0xFF, 0xC2, 0x2E));
        painter.drawEllipse(c, 62, 62);
        break;
    }
    case 9: { // a cloud
        QPainterPath cloud, part;
        cloud.addEllipse(QPointF(82, 138), 56, 50);
        part.addEllipse(QPointF(132, 108), 66, 62);
        cloud = cloud.united(part);
        // addEllipse() and addRoundedRect() append to a path, so part is emptied before each
        // reuse; otherwise it would still hold the previous puff.
        part.clear();
        part.addEllipse(QPointF(178, 146), 44, 42);
        cloud = cloud.united(part);
        part.clear();
        part.addRoundedRect(QRectF(40, 130, 170, 58), 28, 28);
        fillShape(painter, cloud.united(part), QColor(0xEE, 0xF4, 0xFF));
        break;
    }
    case 10: { // a music note
        painter.setPen(outline());
        painter.setBrush(QColor(0x8A, 0x4F, 0xE0));
        QPainterPath note;
        note.addEllipse(QPointF(82, 176), 36, 28);
        note.addEllipse(QPointF(174, 152), 36, 28);
        // The right edges of the stems, 118 and 210, match those of the note heads (82 + 36 and
        // 174 + 36), and the beam starts and ends at the stem tops. Move these together.
        note.addRect(QRectF(104, 46, 14, 130));
        note.addRect(QRectF(196, 26, 14, 126));
        QPainterPath beam(QPointF(104, 46));
        beam.lineTo(210, 26);
        beam.lineTo(210, 58);
        beam.lineTo(104, 78);
        beam.closeSubpath();
        painter.drawPath(note.united(beam));
        break;
    }
    case 11: { // an exclamation mark
        QPainterPath mark;
        mark.addRoundedRect(QRectF(96, 20, 48, 140), 24, 24);
        mark.addEllipse(QPointF(120, 196), 26, 26);
        fillShape(painter, mark, QColor(0xFF, 0x6A, 0x3D));
        break;
    }
    default: { // a question mark, drawn as a hook and a dot
        QPainterPath hook(QPointF(72, 84));
        hook.cubicTo(QPointF(72, 20), QPointF(176, 20), QPointF(170, 84));
        hook.cubicTo(QPointF(166, 120), QPointF(122, 118), QPointF(120, 160));
        painter.setPen(QPen(kOutline, 44, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(hook);
        painter.setPen(QPen(QColor(0x2E, 0x9B, 0xF0), 28, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(hook);
        // The dot sets a brush, so it comes after the hook; with a brush set, the open hook would
        // be filled.
        painter.setPen(outline());
        painter.setBrush(QColor(0x2E, 0x9B, 0xF0));
        painter.drawEllipse(QPointF(120, 204), 20, 20);
        break;
    }
    }
    return image;
}

// Works in stages: choose the outline, fill it in the label's colour, then add trims that depend
// on the number again. A new shape needs a look at both the switch and the trims.
QImage labelSticker(int number)
{
    static const QColor colours[] = {QColor(0xE8, 0x3B, 0x3B), QColor(0x2E, 0x9B, 0xF0), QColor(0x2E, 0xC2, 0x5A),
                                     QColor(0xFF, 0xB0, 0x1E), QColor(0x8A, 0x4F, 0xE0), QColor(0xFF, 0x6A, 0xA8),
                                     QColor(0x1E, 0xB8, 0xB0), QColor(0x5A, 0x5A, 0x66)};
    // Numbers start at 1; 0 would give the index -1.
    const QColor colour = colours[(number - 1) % 8];
    QImage image = blank();
    QPainter painter(&image);
    prepare(painter);
    QPainterPath shape;
    switch (number) {
    case 1: // a ribbon banner with folded ends
        shape = polygon({{8, 96}, {40, 96}, {40, 76}, {200, 76}, {200, 96}, {232, 96}, {214, 130}, {232, 164}, {200, 164}, {200, 144}, {40, 144}, {40, 164}, {8, 164}, {26, 130}});
        break;
    case 2: // a round badge with a star
        shape.addEllipse(QPointF(120, 120), 100, 100);
        break;
    case 3: // a price tag
        shape = polygon({{20, 120}, {80, 56}, {220, 56}, {220, 184}, {80, 184}});
        break;
    case 4: // a starburst
        // Sixteen points make 32 corners 11.25 degrees apart, and the turn of 0 places the first
        // one at the right.
        shape = starPath({120, 120}, 112, 86, 16, 0);
        break;
    case 5: // a rounded label
        shape.addRoundedRect(QRectF(16, 70, 208, 100), 50, 50);
        break;
    case 6: // a bookmark
        shape = polygon({{64, 12}, {176, 12}, {176, 228}, {120, 180}, {64, 228}});
        break;
    case 7: // a ticket with notched sides
        shape.addRoundedRect(QRectF(14, 64, 212, 112), 12, 12);
        {
            QPainterPath notches;
            notches.addEllipse(QPointF(14, 120), 22, 22);
            notches.addEllipse(QPointF(226, 120), 22, 22);
            // The circles are centred on the ticket's left and right edges, so only their inner
            // halves cut in, each 22 deep.
            shape = shape.subtracted(notches);
        }
        break;
    default: // a pennant flag on a pole
        shape = polygon({{56, 40}, {220, 90}, {56, 140}});
        break;
    }
    fillShape(painter, shape, colour);
    // Inner trims: a dashed seam, and a few marks that stand for writing.
    painter.setPen(QPen(QColor(255, 255, 255, 200), 4, Qt::DashLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Room for the seam, taken from the bounding box: the rounded label at (16, 70), 208 by 100,
    // leaves (44, 94), 152 by 52.
    const QRectF inner = shape.boundingRect().adjusted(28, 24, -28, -24);
    if (number == 2) {
        // The ring must come before the star, because fillShape() replaces the dashed pen and the
        // empty brush.
        painter.drawEllipse(QPointF(120, 120), 80, 80);
        fillShape(painter, starPath({120, 124}, 56, 24), Qt::white, 5);
    } else if (number == 4 || number == 6) {
        // Shapes too ragged or narrow for a seam: the marks alone.
        painter.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap));
        // The bookmark's marks move up 20, from y = 120 to 100, away from the notch that cuts in
        // to y = 180. They are also shorter, 60 across instead of 112, to fit its width.
        const QPointF middle = shape.boundingRect().center() - QPointF(0, number == 6 ? 20 : 0);
        const double half = number == 6 ? 30 : 56;
        painter.drawLine(middle + QPointF(-half, -10), middle + QPointF(half, -10));
        painter.drawLine(middle + QPointF(-half, 12), middle + QPointF(half / 3, 12));
    } else if (number == 8) {
        painter.setPen(outline(10));
        // Drawn after the flag, so the pole covers the outer part of the flag's outline along the
        // left edge.
        painter.drawLine(QPointF(50, 28), QPointF(50, 228));
    } else {
        painter.drawRoundedRect(inner, 10, 10);
        painter.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap));
        const double y = inner.center().y();
        painter.drawLine(QPointF(inner.left() + 20, y - 8), QPointF(inner.right() - 20, y - 8));
        // The second stroke stops just past the middle, like the short last line of a text.
        painter.drawLine(QPointF(inner.left() + 20, y + 12), QPointF(inner.center().x() + 10, y + 12));
    }
    // The tag's hole is a white disc, not a transparent one. It covers x = 54 to 74 while the
    // upper writing stroke starts at x = 68, so it has to be painted last.
    if (number == 3) {
        painter.setPen(outline(5));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(64, 120), 10, 10);
    }
    return image;
}

// head leaves the svg element open, so each branch has to end with its closing tag. An iden other
// than the two tested gets the ribbon icon.
QString packIconSvg(const QString &iden)
{
    const QString head =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n");
    if (iden == QLatin1String("expression"))
        return head + QStringLiteral(
                   "  <circle cx=\"32\" cy=\"32\" r=\"27\" fill=\"#FFC92E\" stroke=\"#3B2A1A\" stroke-width=\"3\"/>\n"
                   "  <ellipse cx=\"23\" cy=\"26\" rx=\"3\" ry=\"4.5\" fill=\"#3B2A1A\"/>\n"
                   "  <ellipse cx=\"41\" cy=\"26\" rx=\"3\" ry=\"4.5\" fill=\"#3B2A1A\"/>\n"
                   "  <path d=\"M19 39 Q32 51 45 39\" fill=\"none\" stroke=\"#3B2A1A\" stroke-width=\"3\" stroke-linecap=\"round\"/>\n"
                   "</svg>\n");
    if (iden == QLatin1String("basic"))
        return head + QStringLiteral(
                   "  <path d=\"M32 6 L39.6 21.5 L56.7 24 L44.3 36 L47.3 53 L32 45 L16.7 53 L19.7 36 L7.3 24 L24.4 21.5 Z\""
                   " fill=\"#FFC81E\" stroke=\"#3B2A1A\" stroke-width=\"3\" stroke-linejoin=\"round\"/>\n"
                   "</svg>\n");
    return head + QStringLiteral(
               "  <path d=\"M4 26 H12 V20 H52 V26 H60 L55 35 L60 44 H52 V38 H12 V44 H4 L9 35 Z\" fill=\"#E83B3B\""
               " stroke=\"#3B2A1A\" stroke-width=\"3\" stroke-linejoin=\"round\"/>\n"
               "  <path d=\"M20 29 H44\" stroke=\"#FFFFFF\" stroke-width=\"3\" stroke-linecap=\"round\"/>\n"
               "</svg>\n");
}

} // namespace stickergen
