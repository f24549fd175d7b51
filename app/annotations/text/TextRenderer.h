#pragma once

#include "app/annotations/text/TextLook.h"

#include <QtCore/QRectF>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPainterPath>

#include <vector>

class QPainter;

// Lays out and draws a text annotation with QPainter. One layout both
// measures and draws: the font is the face the look names (through the
// fontconfig lookup) at size × factor pixels, fractional, independent of
// any device's dpi; lines wrap anywhere at the content width, rounded up.
// The glyph outlines and the outline's stroke are built once per change of
// look, factor or width and kept.
class TextRenderer {
public:
    // The look at `factor` pixels per stored point (the layer's scale; 1 in
    // export and in the picker).
    void setLook(const TextLook &look, double factor);
    void setWidth(double contentWidth);

    const TextLook &look() const { return m_look; }
    double pixelSize() const { return m_pixelSize; }
    const QFont &font() const { return m_font; }
    // The laid-out text's size (the width is that of the widest line).
    QSizeF size();
    double lineHeight();

    // Fills `content` with the field colour, then the text's fill and its
    // outline, all clipped to `content` and composed before `textOpacity`
    // (times `opacity`) applies once. The painter's transform is kept.
    void paint(QPainter &painter, const QRectF &content, double opacity = 1);

    // The text's grapheme clusters (an emoji with its modifiers stays whole).
    static QStringList graphemes(const QString &text);
    // For each grapheme: the width of the text before it on one unwrapped
    // line (the first is 0), then, last, the whole line's width.
    std::vector<double> prefixWidths(const QStringList &parts) const;

private:
    void rebuild();

    TextLook m_look;
    double m_factor = 1;
    double m_pixelSize = 18;
    double m_width = 0;
    QFont m_font;
    QColor m_fill;
    QColor m_outline;
    QColor m_field;
    bool m_dirty = true;
    QSizeF m_size;
    double m_lineHeight = 0;
    QPainterPath m_glyphs;
    QPainterPath m_stroke;
};
