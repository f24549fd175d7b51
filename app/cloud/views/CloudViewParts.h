#pragma once
// Small views the project row and the cloud tile share: a text label in a
// pixel font and colour, and the Cancel button of a transfer. Main thread.

#include <QtCore/QString>
#include <QtGui/QColor>

class QLabel;
class QPushButton;
class QWidget;

namespace cloudviews {

QLabel *makeLabel(QWidget *parent, const QString &objectName, int pixels, const QColor &colour);
// Named "cancelBtn", takes no focus, 11-pixel font, styled by `styleSheet`.
QPushButton *makeCancelButton(QWidget *parent, const QString &styleSheet);

} // namespace cloudviews
