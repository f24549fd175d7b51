/*
 * Gives the clip dialogs their look, their two buttons and a single closing notice. Closing by
 * whatever route arrives at closeEvent, which calls the subclass's windowWillClose the first time.
 */
#include "app/tracks/dialogs/TrackDialogWindow.h"

#include "app/shell/widgets/PixelFont.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QPushButton>

TrackDialogWindow::TrackDialogWindow(const QString &title, QWidget *parent)
    : QWidget(parent, Qt::Dialog)
{
    setWindowTitle(title);
    setAccessibleName(title);
    // Closing hides the window without deleting it, so its owner can still read results from it
    // and decides when it goes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(41, 41, 41));
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
}

void TrackDialogWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (m_closed) return;
    // Set before the hook runs, so a close() made from inside the hook cannot run it again. The
    // flag is not reset: a window shown again closes without a second notice.
    m_closed = true;
    windowWillClose();
}

namespace {

QPushButton *makeButton(QWidget *parent, const QString &title, const QString &name, const QColor &background)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(name);
    // The buttons take no focus, so a field being edited stays in its
    // session until the button's action ends it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(shell::pixelFont(13));
    // The style sheet takes the colour as text, and name() writes it as #rrggbb.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: rgb(40, 40, 40); border-radius: 5px; padding: 4px 18px; }")
            .arg(background.name()));
    return button;
}

} // namespace

QPushButton *TrackDialogWindow::makeOkButton(QWidget *parent)
{
    return makeButton(parent, tr("OK"), QStringLiteral("okBtn"), QColor(34, 255, 166));
}

QPushButton *TrackDialogWindow::makeCancelButton(QWidget *parent)
{
    return makeButton(parent, tr("Cancel"), QStringLiteral("cancelBtn"), QColor(128, 128, 128));
}
