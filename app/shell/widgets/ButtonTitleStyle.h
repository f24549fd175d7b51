#pragma once
// Recolours, re-fonts or underlines any button's title.

#include <QtGui/QColor>
#include <QtGui/QFont>

class QAbstractButton;

namespace shell {

void setTitleColor(QAbstractButton *button, const QColor &color);
void setTitleFont(QAbstractButton *button, const QFont &font);
void setTitleUnderlined(QAbstractButton *button, bool underlined);
// The colour and a single underline over the whole title.
void addUnderlineAndColor(QAbstractButton *button, const QColor &color);

} // namespace shell
