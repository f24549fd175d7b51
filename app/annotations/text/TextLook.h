#pragma once

#include <QtCore/QString>

// What a text annotation looks like, as its parameter record keeps it:
// colours as "#RRGGBBAA" (empty or malformed: clear), the font by face name
// at a point size, the outline thickness, the alignment (0 left, 1 right,
// 2 centre, 3 justified, else left), `textAttributed` (1 underlines) and
// `textOpacity` applied once to the composed text.
struct TextLook {
    QString text;
    QString fontName = QStringLiteral("Helvetica");
    double size = 18;
    QString textColor = QStringLiteral("#FFFFFFFF");
    QString outlineColor = QStringLiteral("#FF0000FF");
    QString fieldColor;
    double thickness = 0;
    int alignment = 0;
    int textAttributed = 0;
    double textOpacity = 1;

    bool operator==(const TextLook &) const = default;
};
