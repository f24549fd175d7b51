#pragma once
// The description and state of one popup-menu row. Every field starts
// unset (null image, null string, invalid colour, no font) or false; an
// unset field means the row's default look.

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>

#include <optional>

struct MenuCellConfig {
    QImage leftImage;                // hidden when null; the title moves 10 px left
    QImage leftHighlightImage;       // left icon while highlighted
    QString title;                   // raw (untranslated); shown through tr
    QString rightText;               // shown as given (a shortcut key, a value)
    QImage rightImage;
    QImage rightHighlightImage;
    std::optional<QFont> textFont;   // title font
    QColor titleColor;               // white when invalid
    QColor titleHighlightColor;      // black when invalid
    QColor backgroundColor;          // clear when invalid
    QColor backgroundHighlightColor; // #22FFA6 when invalid
    bool isShowOnlyElectLeft = false;
    bool isShowOnlyElectRight = false;
    bool isShowUnderline = false;    // 28 px row with a separator line
    bool isSupportMultiple = false;  // multiple-choice row
    bool isHighlight = false;        // drawn in the highlight colours (the chosen row)
    bool isSelected = false;
};
