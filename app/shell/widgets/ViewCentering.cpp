/*
 * Integer halving drops the odd pixel: a 16 px view in a 101 px parent sits at 42.
 */
#include "app/shell/widgets/ViewCentering.h"

#include <QtWidgets/QWidget>

namespace shell {

void centerInParent(QWidget *view)
{
    const QWidget *parent = view ? view->parentWidget() : nullptr;
    if (!parent) return;
    view->move((parent->width() - view->width()) / 2, (parent->height() - view->height()) / 2);
}

} // namespace shell
