/*
 * Translates between stored font names and QFont by asking fontconfig which installed faces match
 * a pattern. Going from name to font, a PostScript match is tried before a family match, because
 * it also fixes the style. Going back, family and style are matched to find the PostScript name
 * again. The default family takes a shortcut both ways, so its name survives a round trip even
 * when another face stands behind it.
 */
#include "platform/foundation/TextFontLookup.h"

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <memory>

namespace platform {

namespace {

const QString kDefaultFamily = QStringLiteral("Helvetica");
constexpr double kDefaultSize = 18.0;

struct PatternDeleter {
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet *set) const { FcObjectSetDestroy(set); }
};
struct FontSetDeleter {
    void operator()(FcFontSet *set) const { FcFontSetDestroy(set); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// Takes the first value of the property. The text belongs to the pattern, so it is copied into a
// QString before the pattern can be destroyed. A missing property gives an empty string.
QString stringOf(FcPattern *pattern, const char *object)
{
    FcChar8 *value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(value));
}

// The first installed font matching `pattern` exactly: its family, style
// and PostScript name.
struct Face {
    QString family;
    QString style;
    QString postscriptName;
};

// The object set names the properties fontconfig fills in for each result; one left out of it
// would read as empty here. The strings are copied into the Face before the font set is freed on
// return.
std::optional<Face> firstListed(FcPattern *pattern)
{
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME, nullptr));
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern, objects.get()));
    if (!fonts || fonts->nfont <= 0) return std::nullopt;
    FcPattern *font = fonts->fonts[0];
    return Face{stringOf(font, FC_FAMILY), stringOf(font, FC_STYLE), stringOf(font, FC_POSTSCRIPT_NAME)};
}

} // namespace

std::optional<QFont> TextFontLookup::fontWithName(const QString &name, double pointSize)
{
    if (name.isEmpty() || !std::isfinite(pointSize) || pointSize <= 0) return std::nullopt;
    const QByteArray utf8 = name.toUtf8();
    if (!FcInit()) return std::nullopt;

    Pattern byFace(FcPatternCreate());
    FcPatternAddString(byFace.get(), FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8 *>(utf8.constData()));
    if (std::optional<Face> face = firstListed(byFace.get())) {
        QFont font(face->family);
        // The family alone would select its regular face; the style name keeps, for example, the
        // bold one that the PostScript name stood for.
        if (!face->style.isEmpty()) font.setStyleName(face->style);
        font.setPointSizeF(pointSize);
        return font;
    }

    Pattern byFamily(FcPatternCreate());
    FcPatternAddString(byFamily.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(utf8.constData()));
    // FcFontList lists installed fonts and does not follow aliases, so the default family is
    // accepted by name even when nothing is listed under it.
    if (firstListed(byFamily.get()) || name == kDefaultFamily) {
        QFont font(name);
        font.setPointSizeF(pointSize);
        return font;
    }
    return std::nullopt;
}

QFont TextFontLookup::defaultFont()
{
    QFont font(kDefaultFamily);
    font.setPointSizeF(kDefaultSize);
    return font;
}

QString TextFontLookup::faceNameOfFont(const QFont &font)
{
    const QString family = font.family();
    // Without a style name there is no single face to look for, so the family is the answer.
    if (family.isEmpty() || family == kDefaultFamily || font.styleName().isEmpty() || !FcInit()) return family;
    const QByteArray familyUtf8 = family.toUtf8();
    const QByteArray styleUtf8 = font.styleName().toUtf8();
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(familyUtf8.constData()));
    FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8 *>(styleUtf8.constData()));
    const std::optional<Face> face = firstListed(pattern.get());
    return face && !face->postscriptName.isEmpty() ? face->postscriptName : family;
}

} // namespace platform
