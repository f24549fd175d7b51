#pragma once
// Text fonts by the face names the parameter files store ("Helvetica",
// "NimbusSans-Bold"): looked up as a PostScript face name through
// fontconfig, then as a family name. "Helvetica" is always available (the
// dependency script installs metric-compatible faces aliased to it). Main
// thread.

#include <QtCore/QString>
#include <QtGui/QFont>

#include <optional>

namespace platform {

class TextFontLookup {
public:
    TextFontLookup() = delete;

    // The font with that face or family name at `pointSize`; nullopt when
    // the name is empty, no installed font has it, or the size is not a
    // positive number.
    static std::optional<QFont> fontWithName(const QString &name, double pointSize);
    // "Helvetica" at 18 points.
    static QFont defaultFont();
    // The face name to store for a font: its PostScript name when
    // fontconfig knows its family and style, else its family.
    static QString faceNameOfFont(const QFont &font);
};

} // namespace platform
