/*
 * Converts between QFont and the panel's style records. ofFont goes from a font to a record, by
 * style name first and by the bold and italic of the resolved face otherwise. font() goes the
 * other way and reads the weight through qtWeight unless the bold trait is set.
 */
#include "app/annotations/textitem/TextFontStyle.h"

#include <QtGui/QFontInfo>

#include <algorithm>

// Names are not unique: "Italic" stands twice, with weights 2 and 7, and ofFont returns the first
// match. The entries with the bold trait keep weight 0, which font() does not read for them.
const std::array<TextFontStyle, 12> &TextFontStyle::table()
{
    static const std::array<TextFontStyle, 12> styles{{
        {QStringLiteral("Regular"), 0, 5},
        {QStringLiteral("Medium"), 0, 8},
        {QStringLiteral("Light"), 0, 0},
        {QStringLiteral("Italic"), kItalic, 2},
        {QStringLiteral("Medium Italic"), kItalic, 5},
        {QStringLiteral("Semibold"), 0, 10},
        {QStringLiteral("Bold"), kBold, 0},
        {QStringLiteral("Heavy"), 0, 40},
        {QStringLiteral("Semibold Italic"), kItalic, 10},
        {QStringLiteral("Italic"), kItalic, 7},
        {QStringLiteral("Bold Italic"), kBold | kItalic, 0},
        {QStringLiteral("Heavy Italic"), kItalic, 40},
    }};
    return styles;
}

TextFontStyle TextFontStyle::ofButtons(bool bold, bool italic)
{
    if (bold && italic)
        return {QStringLiteral("Bold Italic"), kBold | kItalic, 0};
    if (bold)
        return {QStringLiteral("Bold"), kBold, 0};
    if (italic)
        return {QStringLiteral("Italic"), kItalic, 0};
    return {QStringLiteral("Regular"), 0, 5};
}

TextFontStyle TextFontStyle::ofFont(const QFont &font)
{
    const QFontInfo face(font);
    const QString styleName = font.styleName().isEmpty() ? face.styleName() : font.styleName();
    for (const TextFontStyle &style : table()) {
        if (style.name.compare(styleName, Qt::CaseInsensitive) == 0)
            return style;
    }
    return ofButtons(face.bold(), face.italic());
}

QFont::Weight TextFontStyle::qtWeight(int weight)
{
    // The font manager's 0-15, where 5 is regular and 9 bold.
    static constexpr std::array<QFont::Weight, 16> weights{
        QFont::Thin,   QFont::Thin,   QFont::ExtraLight, QFont::Light,    QFont::Normal,     QFont::Normal,
        QFont::Medium, QFont::Medium, QFont::Medium,     QFont::DemiBold, QFont::DemiBold,   QFont::Bold,
        QFont::Bold,   QFont::ExtraBold, QFont::Black,   QFont::Black};
    // Clamping keeps the index inside the table: Heavy's 40 becomes 15 and gives Black, while
    // Semibold's 10 gives DemiBold.
    return weights[size_t(std::clamp(weight, 0, 15))];
}

QFont TextFontStyle::font(const QString &family, double size) const
{
    QFont font(family);
    font.setWeight((trait & kBold) ? QFont::Bold : qtWeight(weight));
    font.setItalic(trait & kItalic);
    // Qt refuses point sizes of zero or less, so those become 1.
    font.setPointSizeF(size > 0 ? size : 1);
    return font;
}
