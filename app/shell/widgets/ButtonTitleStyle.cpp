/*
 * Restyles a button's title through its palette and font, starting from the button's current
 * values so that the attributes not being changed survive.
 */
#include "app/shell/widgets/ButtonTitleStyle.h"

#include <QtWidgets/QAbstractButton>

namespace shell {

void setTitleColor(QAbstractButton *button, const QColor &color)
{
    QPalette palette = button->palette();
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText})
        palette.setColor(role, color);
    button->setPalette(palette);
}

void setTitleFont(QAbstractButton *button, const QFont &font)
{
    // The underline is carried over from the button, not taken from the given font, so font and
    // underline can be set in either order.
    const bool underlined = button->font().underline();
    QFont changed = font;
    changed.setUnderline(underlined);
    button->setFont(changed);
}

void setTitleUnderlined(QAbstractButton *button, bool underlined)
{
    QFont font = button->font();
    font.setUnderline(underlined);
    button->setFont(font);
}

void addUnderlineAndColor(QAbstractButton *button, const QColor &color)
{
    setTitleColor(button, color);
    setTitleUnderlined(button, true);
}

} // namespace shell
