#pragma once
// The text panel's font styles: a name, a trait mask (1 italic, 2 bold)
// and a weight on the 0-15 scale of the font manager (anything above 15
// counts as the heaviest), and the one map from that scale to Qt's.

#include <QtCore/QString>
#include <QtGui/QFont>

#include <array>

struct TextFontStyle {
    QString name;
    int trait = 0;
    int weight = 0;

    static constexpr int kItalic = 1;
    static constexpr int kBold = 2;

    // The style table in menu order ("Regular" first).
    static const std::array<TextFontStyle, 12> &table();
    // The record the bold and italic buttons choose.
    static TextFontStyle ofButtons(bool bold, bool italic);
    // The style a font is drawn in: the entry of the table named like the
    // font's style ("Semibold"), else the bold and italic of the face the
    // font resolves to ("NimbusSans-Bold" is "Bold").
    static TextFontStyle ofFont(const QFont &font);

    static QFont::Weight qtWeight(int weight);
    // The family's font in this style at `size` points.
    QFont font(const QString &family, double size) const;
};
