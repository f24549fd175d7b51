#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

class OVTextSource;

// What a text annotation looks like, as its parameter record keeps it:
// colours (invalid: clear), the font by face name
// at a point size, the outline thickness, the alignment (0 left, 1 right,
// 2 centre, 3 justified, else left), `textAttributed` (1 underlines) and
// `textOpacity` applied once to the composed text.
struct TextLook {
    QString text;
    QString fontName = QStringLiteral("Helvetica");
    double size = 18;
    QColor textColor = Qt::white;
    QColor outlineColor = Qt::red;
    QColor fieldColor;
    double thickness = 0;
    int alignment = 0;
    int textAttributed = 0;
    double textOpacity = 1;

    bool operator==(const TextLook &) const = default;
};

// The look of a text source: its text and its parameter record's style.
TextLook textLookOfSource(const OVTextSource &source);
