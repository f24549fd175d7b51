#include "app/annotations/text/TextFramePainter.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace {

constexpr double margin = 8;

bool perCharacter(int style)
{
    return style == 3 || style == 4;
}

// A y-up rectangle in a frame of that height, y-down.
QRectF downward(const QRectF &r, double frameHeight)
{
    return QRectF(r.x(), frameHeight - r.y() - r.height(), r.width(), r.height());
}

} // namespace

void TextFramePainter::prepare(const Text &text)
{
    const bool same = m_prepared && text.look == m_text.look && text.style == m_text.style
                      && text.baseFrame == m_text.baseFrame;
    m_text = text;
    if (same)
        return;
    m_prepared = true;
    m_previous = TextAnimationStep();
    m_whole.setLook(text.look, 1);
    m_whole.setWidth(text.baseFrame.width());
    m_characters.clear();
    m_characterX.clear();
    m_characterWidth.clear();
    if (!perCharacter(text.style))
        return;
    // One line, left aligned, split into whole graphemes.
    TextLook single = text.look;
    single.alignment = 0;
    m_whole.setLook(single, 1);
    const QStringList parts = TextRenderer::graphemes(text.look.text);
    const std::vector<double> widths = m_whole.prefixWidths(parts);
    m_characterHeight = m_whole.lineHeight();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        TextLook look = single;
        look.text = parts[i];
        look.fieldColor = QColor();
        auto renderer = std::make_unique<TextRenderer>();
        renderer->setLook(look, 1);
        const double width = widths[size_t(i) + 1] - widths[size_t(i)] + 4;
        renderer->setWidth(width);
        m_characters.push_back(std::move(renderer));
        m_characterX.push_back(widths[size_t(i)]);
        m_characterWidth.push_back(width);
    }
}

void TextFramePainter::paint(QImage &frame, const Text &text, double t, double canvasWidth, double scale)
{
    prepare(text);
    const QRectF bf = text.baseFrame;
    TextAnimationInput in;
    in.style = text.style;
    in.state = 2;
    in.t = t;
    in.d = text.duration;
    in.rest = bf.adjusted(-margin, -margin, margin, margin);
    in.laneStart = 0;
    in.laneWidth = frame.width();
    in.speed = TextAnimation::marqueeSpeed(2, frame.width(), canvasWidth, scale);
    if (perCharacter(text.style)) {
        in.rest = QRectF(bf.x() - margin, bf.y() - bf.height() / 2 - margin, bf.width() + 2 * margin,
                         2 * bf.height() + 2 * margin);
        in.boxHeight = 2 * bf.height();
        in.viewHeight = in.boxHeight;
        in.characterX = m_characterX;
        in.characterHeight.assign(m_characterX.size(), m_characterHeight);
    }
    const TextAnimationStep step = TextAnimation::step(in, m_previous);
    m_previous = step;
    if (!step.visible || !(step.opacity > 0))
        return;

    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = downward(step.box, frame.height());
    const QRectF content = box.adjusted(margin, margin, -margin, -margin);
    if (text.style == 5 || text.style == 6) {
        const QPointF pivot(box.center().x(), box.bottom());
        painter.translate(pivot);
        painter.setTransform(step.matrix, true);
        painter.translate(-pivot);
    } else if (text.rotation != 0) {
        painter.translate(box.center());
        painter.rotate(-text.rotation);
        painter.translate(-box.center());
    }
    if (!perCharacter(text.style)) {
        m_whole.paint(painter, content, step.opacity);
        return;
    }
    painter.setClipRect(content);
    for (size_t i = 0; i < m_characters.size() && i < step.characters.size(); ++i) {
        const TextCharacterState &c = step.characters[i];
        const QRectF place(content.x() + c.x, content.bottom() - c.y - m_characterHeight, m_characterWidth[i],
                           m_characterHeight);
        m_characters[i]->paint(painter, place, step.opacity * c.opacity);
    }
}
