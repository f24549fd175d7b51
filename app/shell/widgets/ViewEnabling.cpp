/*
 * Walks the widgets below a view depth first and switches those that isControl recognises by their
 * Qt base class; the starting view itself is left as it is.
 */
#include "app/shell/widgets/ViewEnabling.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

namespace shell {

bool isControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
        || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget);
}

void setSubViewsEnabled(QWidget *view, bool enabled)
{
    if (!view) return;
    const QList<QWidget *> children = view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (isControl(child)) child->setEnabled(enabled);
        // Recurses into controls as well as containers, since a control can hold others, as a spin
        // box holds its line edit.
        setSubViewsEnabled(child, enabled);
        // repaint draws at once, without waiting for the event loop as update would.
        child->repaint();
    }
}

void disableSubViews(QWidget *view)
{
    setSubViewsEnabled(view, false);
}

void enableSubViews(QWidget *view)
{
    setSubViewsEnabled(view, true);
}

} // namespace shell
