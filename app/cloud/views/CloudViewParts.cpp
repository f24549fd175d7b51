/*
 * Builds the widgets that the cloud views have in common, so that each kind gets its look in one
 * place; both builders return a child of `parent`, which then owns it.
 */
#include "app/cloud/views/CloudViewParts.h"

#include "app/shell/widgets/PixelFont.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace cloudviews {

QLabel *makeLabel(QWidget *parent, const QString &objectName, int pixels, const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFont(shell::pixelFont(pixels));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label->setPalette(palette);
    return label;
}

QPushButton *makeCancelButton(QWidget *parent, const QString &styleSheet)
{
    // A free function has no tr() of its own, so the translation context is named outright.
    const QString title = QCoreApplication::translate("Localizable", "Cancel");
    auto *button = new QPushButton(title, parent);
    button->setObjectName(QStringLiteral("cancelBtn"));
    button->setAccessibleName(title);
    // Neither Tab nor a click gives the button keyboard focus.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(shell::pixelFont(11));
    button->setStyleSheet(styleSheet);
    return button;
}

} // namespace cloudviews
