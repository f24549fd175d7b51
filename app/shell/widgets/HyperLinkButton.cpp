/*
 * Sets up the link look on a push button; clicks work as in QPushButton.
 */
#include "app/shell/widgets/HyperLinkButton.h"

#include "app/shell/widgets/ButtonTitleStyle.h"

HyperLinkButton::HyperLinkButton(const QString &title, QWidget *parent) : QPushButton(title, parent)
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    shell::setTitleUnderlined(this, true);
}
