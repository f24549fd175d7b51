#include "app/annotations/text/TextAnimationPainter.h"

#include <QtGui/QPainter>

#include <limits>

namespace {

// The item box holds its content 8 points in from each side; the picker's
// view is the content itself.
constexpr double kBoxMargin = 8;

bool perCharacter(int style)
{
    return style == 3 || style == 4;
}

// The text's look as the setting shows it: the picker centres whole texts
// and draws them fully opaque; the per-character styles run on one line,
// left aligned.
TextLook shownLook(const TextLook &look, int style, int state)
{
    TextLook shown = look;
    if (perCharacter(style))
        shown.alignment = 0;
    else if (state == 3)
        shown.alignment = 2;
    if (state == 3)
        shown.textOpacity = 1;
    return shown;
}

// A y-up rectangle on a surface of that height, y-down.
QRectF downward(const QRectF &r, double height)
{
    return QRectF(r.x(), height - r.y() - r.height(), r.width(), r.height());
}

} // namespace

double TextAnimationPainter::margin() const
{
    return m_placement.state == 3 ? 0 : kBoxMargin;
}

bool TextAnimationPainter::prepare(const Text &text, const Placement &placement)
{
    const bool same = m_prepared && text.look == m_text.look && text.style == m_text.style
                      && text.baseFrame.size() == m_text.baseFrame.size() && placement.factor == m_placement.factor
                      && placement.state == m_placement.state;
    m_text = text;
    m_placement = placement;
    if (same)
        return false;
    m_prepared = true;
    m_previous = TextAnimationStep();
    const double factor = placement.factor;
    const TextLook look = shownLook(text.look, text.style, placement.state);
    m_whole.setLook(look, factor);
    m_whole.setWidth(text.baseFrame.width() * factor);
    m_characters.clear();
    m_characterX.clear();
    m_characterWidth.clear();
    if (!perCharacter(text.style))
        return true;
    // Whole graphemes, each at the width of the line before it.
    const QStringList parts = TextRenderer::graphemes(look.text);
    const std::vector<double> widths = m_whole.prefixWidths(parts);
    m_characterHeight = m_whole.lineHeight();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        TextLook single = look;
        single.text = parts[i];
        single.fieldColor = QColor();
        auto renderer = std::make_unique<TextRenderer>();
        renderer->setLook(single, factor);
        const double width = widths[size_t(i) + 1] - widths[size_t(i)] + 4;
        renderer->setWidth(width);
        m_characters.push_back(std::move(renderer));
        m_characterX.push_back(widths[size_t(i)]);
        m_characterWidth.push_back(width);
    }
    return true;
}

bool TextAnimationPainter::advance(const Text &text, const Placement &placement, double t)
{
    // The turn and the surface's height are read only when drawing.
    const bool sameDrawing = m_prepared && text.rotation == m_text.rotation && placement.height == m_placement.height;
    const TextAnimationStep before = m_previous;
    const bool rebuilt = prepare(text, placement);
    const double f = placement.factor;
    const QRectF bf = text.baseFrame;
    const double m = margin();
    TextAnimationInput in;
    in.style = text.style;
    in.state = placement.state;
    in.t = t;
    in.d = text.duration;
    in.rest = QRectF(bf.x() * f + placement.canvasOrigin.x() - m, bf.y() * f + placement.canvasOrigin.y() - m,
                     bf.width() * f + 2 * m, bf.height() * f + 2 * m);
    in.laneStart = placement.laneStart;
    in.laneWidth = placement.laneWidth;
    in.speed = placement.speed;
    if (perCharacter(text.style)) {
        // The box makes room for the jump: twice the text's height, centred
        // on the text's line (the picker's view keeps its own frame).
        if (placement.state != 3) {
            in.rest.setY(in.rest.y() - bf.height() * f / 2);
            in.rest.setHeight(2 * bf.height() * f + 2 * m);
        }
        in.boxHeight = in.rest.height() - 2 * m;
        in.viewHeight = in.boxHeight;
        in.characterX = m_characterX;
        in.characterHeight.assign(m_characterX.size(), m_characterHeight);
    }
    m_previous = TextAnimation::step(in, m_previous);
    return rebuilt || !sameDrawing || !(m_previous == before);
}

void TextAnimationPainter::initialize(const Text &text, const Placement &placement)
{
    reset();
    // The engine answers a time that is not a number with the rest state.
    advance(text, placement, std::numeric_limits<double>::quiet_NaN());
}

QRectF TextAnimationPainter::lastBox() const
{
    return downward(m_previous.box, m_placement.height);
}

void TextAnimationPainter::draw(QPainter &painter) const
{
    const TextAnimationStep &step = m_previous;
    if (!step.valid || !step.visible || !(step.opacity > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = lastBox();
    const double m = margin();
    const QRectF content = box.adjusted(m, m, -m, -m);
    if (m_text.style == 5 || m_text.style == 6) {
        const QPointF pivot(box.center().x(), box.bottom());
        painter.translate(pivot);
        painter.setTransform(step.matrix, true);
        painter.translate(-pivot);
    } else if (m_text.rotation != 0) {
        painter.translate(box.center());
        painter.rotate(-m_text.rotation);
        painter.translate(-box.center());
    }
    if (!perCharacter(m_text.style)) {
        m_whole.paint(painter, content, step.opacity);
        painter.restore();
        return;
    }
    painter.setClipRect(content, Qt::IntersectClip);
    for (size_t i = 0; i < m_characters.size() && i < step.characters.size(); ++i) {
        const TextCharacterState &c = step.characters[i];
        const QRectF place(content.x() + c.x, content.bottom() - c.y - m_characterHeight, m_characterWidth[i],
                           m_characterHeight);
        m_characters[i]->paint(painter, place, step.opacity * c.opacity);
    }
    painter.restore();
}
