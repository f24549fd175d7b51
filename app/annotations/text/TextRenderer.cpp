/*
 * Turns styled text into filled glyph paths and paints them. `setLook` and `setWidth` only mark
 * the layout as outdated; measuring or painting rebuilds it once when needed. `prefixWidths` makes
 * its own layout from the current font, so `setLook` has to come first.
 */
#include "app/annotations/text/TextRenderer.h"

#include "platform/foundation/TextFontLookup.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPathStroker>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>

#include <cmath>

namespace {

// A device at 72 dpi: a font's point size there is its pixel size, so the
// layout is the same on every screen and in export.
QPaintDevice *pointDevice()
{
    // 2835 dots per metre is 72 per inch. The image is made on first use and lives on, so layouts
    // can keep pointing at it.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

QColor colorOrClear(const QColor &color)
{
    // An invalid `QColor` still reports full alpha, so without this the alpha tests in painting
    // would let it through.
    return color.isValid() ? color : QColor(Qt::transparent);
}

Qt::Alignment alignmentOf(int alignment)
{
    switch (alignment) {
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    case 3: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
    }
}

} // namespace

void TextRenderer::setLook(const TextLook &look, double factor)
{
    if (look == m_look && factor == m_factor && !m_font.family().isEmpty())
        return;
    m_look = look;
    m_factor = factor;
    m_pixelSize = std::max(0.0, look.size * factor);
    // A font needs a positive size, so an empty size lays out at 1, while `m_pixelSize` stays 0
    // and gives no outline.
    const double size = m_pixelSize > 0 ? m_pixelSize : 1;
    m_font = platform::TextFontLookup::fontWithName(look.fontName, size)
                 .value_or(platform::TextFontLookup::defaultFont());
    // Set again because the default font is fetched without the wanted size.
    m_font.setPointSizeF(size);
    m_font.setHintingPreference(QFont::PreferNoHinting);
    m_font.setUnderline(look.textAttributed == 1);
    m_fill = colorOrClear(look.textColor);
    m_outline = colorOrClear(look.outlineColor);
    m_field = colorOrClear(look.fieldColor);
    m_dirty = true;
}

void TextRenderer::setWidth(double contentWidth)
{
    if (contentWidth == m_width)
        return;
    m_width = contentWidth;
    m_dirty = true;
}

QSizeF TextRenderer::size()
{
    rebuild();
    return m_size;
}

double TextRenderer::lineHeight()
{
    rebuild();
    return m_lineHeight;
}

void TextRenderer::rebuild()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    m_glyphs = QPainterPath();
    m_stroke = QPainterPath();
    // With the winding rule, overlapping contours of one direction stay filled instead of cutting
    // holes.
    m_glyphs.setFillRule(Qt::WindingFill);

    QTextLayout layout(m_look.text, m_font, pointDevice());
    QTextOption option(alignmentOf(m_look.alignment));
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    // Rounded up, so a width of 100.2 gives 101 and a fraction of a pixel does not force a break.
    const double lineWidth = std::max(0.0, std::ceil(m_width));
    double y = 0;
    double widest = 0;
    layout.beginLayout();
    // Lines are stacked by their own heights, so y ends as the height of the whole text.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    m_lineHeight = QFontMetricsF(m_font, pointDevice()).height();
    // Empty text still reports the height of one line.
    m_size = QSizeF(widest, m_look.text.isEmpty() ? m_lineHeight : y);

    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i)
            m_glyphs.addPath(raw.pathForGlyph(indexes[i]).translated(positions[i]));
        // Glyph outlines carry no underline, so it is added as a rectangle and gets the same fill
        // and outline as the letters.
        if (run.underline() && !positions.isEmpty()) {
            const QFontMetricsF metrics(m_font, pointDevice());
            const QRectF bounds = run.boundingRect();
            const double baseline = positions.first().y();
            m_glyphs.addRect(QRectF(bounds.left(), baseline + metrics.underlinePos() - metrics.lineWidth() / 2,
                                    bounds.width(), metrics.lineWidth()));
        }
    }
    // Merging overlapping shapes keeps the stroke from tracing edges inside the letters.
    m_glyphs = m_glyphs.simplified();
    // The outline grows with the text: thickness 10 at 100 pixels gives a width of 3, half of it
    // on each side of the glyph's edge.
    const double strokeWidth = m_look.thickness * 0.003 * m_pixelSize;
    if (strokeWidth > 0 && m_outline.alpha() > 0) {
        QPainterPathStroker stroker;
        stroker.setWidth(strokeWidth);
        stroker.setJoinStyle(Qt::MiterJoin);
        m_stroke = stroker.createStroke(m_glyphs);
    }
}

void TextRenderer::paint(QPainter &painter, const QRectF &content, double opacity)
{
    rebuild();
    // The look's own opacity and the animation's multiply, so 0.5 and 0.5 give 0.25. A NaN result
    // fails the test below and draws nothing.
    const double groupOpacity = std::clamp(m_look.textOpacity * opacity, 0.0, 1.0);
    if (!(groupOpacity > 0) || content.isEmpty())
        return;
    // Both paths below share this drawing, so faded and opaque text are layered alike: field,
    // fill, then outline.
    auto draw = [&](QPainter &p, const QPointF &origin) {
        p.setPen(Qt::NoPen);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_field.alpha() > 0)
            p.fillRect(QRectF(origin, content.size()), m_field);
        p.translate(origin);
        if (m_fill.alpha() > 0)
            p.fillPath(m_glyphs, m_fill);
        if (!m_stroke.isEmpty())
            p.fillPath(m_stroke, m_outline);
    };
    painter.save();
    // Text that runs past the content area is cut off, also when it is drawn directly.
    painter.setClipRect(content, Qt::IntersectClip);
    if (groupOpacity >= 1) {
        draw(painter, content.topLeft());
    } else {
        // The fill and the outline compose first, so the outline covers the
        // fill before the whole fades.
        const qreal scale = std::max(1.0, std::sqrt(std::abs(painter.worldTransform().determinant())));
        const QSize pixels = (content.size() * scale).toSize().expandedTo(QSize(1, 1));
        QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            p.scale(scale, scale);
            draw(p, QPointF());
        }
        // Multiplied with the painter's opacity so that a caller's fade still counts.
        painter.setOpacity(painter.opacity() * groupOpacity);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(content, layer);
    }
    painter.restore();
}

QStringList TextRenderer::graphemes(const QString &text)
{
    QStringList parts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder answers -1 once no boundary is left, which ends the loop. Cutting at grapheme
    // boundaries keeps a letter and its combining marks together.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        parts.append(text.mid(start, end - start));
        start = end;
    }
    return parts;
}

// Measures every prefix in one joined line, so kerning between neighbours is included. The result
// has one entry more than `parts`, starting with 0; part i is as wide as entry i + 1 minus entry
// i.
std::vector<double> TextRenderer::prefixWidths(const QStringList &parts) const
{
    const QString text = parts.join(QString());
    QTextLayout layout(text, m_font, pointDevice());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Room for more columns than the text has keeps it all on one line.
    if (line.isValid())
        line.setNumColumns(int(text.size()) + 1);
    layout.endLayout();
    std::vector<double> widths;
    widths.reserve(parts.size() + 1);
    int position = 0;
    widths.push_back(0);
    for (const QString &part : parts) {
        // Positions count UTF-16 units, not graphemes, so each part advances by its string length.
        position += int(part.size());
        widths.push_back(line.isValid() ? line.cursorToX(position) : 0);
    }
    return widths;
}
