/*
 * Builds a message box on the heap, keeps the buttons it adds in m_buttons in the order shown, and
 * turns a click into a response by its place in that list. Buttons, default and escape are settled
 * first; then showOn() connects the completion and opens the box, at once or when the `additional`
 * block runs the show block. Nothing here waits for the answer: the factory returns while the
 * alert is still open.
 */
#include "app/shell/widgets/WarnAlert.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

namespace {

const QString kCancelTitle = QStringLiteral("Cancel");
const QString kOkTitle = QStringLiteral("OK");

} // namespace

WarnAlert::WarnAlert(QWidget *window) : QMessageBox(window)
{
    // Closing deletes the alert, so a pointer the factory returned must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
}

QWidget *WarnAlert::fallbackWindow()
{
    // There is no active window while another program has the focus; the first visible main window
    // is taken then, and null gives a box without a parent.
    if (QWidget *active = QApplication::activeWindow()) return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (qobject_cast<QMainWindow *>(widget) && widget->isVisible()) return widget;
    }
    return nullptr;
}

WarnAlert *WarnAlert::alertWithMessageText(const QString &message, const QString &defaultButton,
                                           const QString &alternateButton, const QString &otherButton,
                                           const QString &informativeText, QWidget *window,
                                           Completion completion)
{
    return alertWithMessageText(message, defaultButton, alternateButton, otherButton, informativeText, window,
                                Additional(), std::move(completion));
}

WarnAlert *WarnAlert::alertWithMessageText(const QString &message, const QString &defaultButton,
                                           const QString &alternateButton, const QString &otherButton,
                                           const QString &informativeText, QWidget *window,
                                           const Additional &additional, Completion completion)
{
    auto *alert = new WarnAlert(window ? window->window() : fallbackWindow());
    alert->setText(message);
    alert->setInformativeText(informativeText);
    for (const QString &title : {defaultButton, alternateButton, otherButton}) {
        // Only a null title is skipped; an empty one still makes a button. With "Delete", null and
        // "Cancel", the list holds two buttons: Delete answers 1000 and Cancel 1001.
        if (!title.isNull()) alert->m_buttons.append(alert->addButton(title, QMessageBox::AcceptRole));
    }
    if (alert->m_buttons.isEmpty()) alert->m_buttons.append(alert->addButton(kOkTitle, QMessageBox::AcceptRole));
    alert->setDefaultButton(qobject_cast<QPushButton *>(alert->m_buttons.first()));
    for (QAbstractButton *button : alert->m_buttons) {
        if (button->text() == kCancelTitle) {
            alert->setEscapeButton(button);
            break;
        }
    }
    if (additional) {
        // The block holds its own copy of the completion. Run it once, since each run of showOn()
        // adds another connection and so another answer.
        additional([alert, completion] { alert->showOn(completion); }, alert);
    } else {
        alert->showOn(std::move(completion));
    }
    return alert;
}

void WarnAlert::setAccessoryView(QWidget *view)
{
    delete m_accessory;
    m_accessory = view;
    if (!view) return;
    view->setParent(this);
    auto *grid = qobject_cast<QGridLayout *>(layout());
    auto *buttons = findChild<QDialogButtonBox *>();
    if (!grid || !buttons) return;
    // The buttons move down a row; the accessory takes their place.
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // The position must be read before the buttons leave the grid. Buttons found in row 2 go to
    // row 3, and the view fills row 2 across all columns.
    grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(buttons);
    grid->addWidget(view, row, 0, 1, grid->columnCount(), Qt::AlignHCenter);
    grid->addWidget(buttons, row + 1, column, rowSpan, columnSpan);
}

void WarnAlert::showOn(Completion completion)
{
    connect(this, &QMessageBox::buttonClicked, this, [this, completion](QAbstractButton *button) {
        // A button added outside the factory is not in the list; its place is -1 and the
        // completion is not called.
        const qsizetype place = m_buttons.indexOf(button);
        if (completion && place >= 0) completion(kFirstButtonReturn + int(place));
    });
    open();
}

void WarnAlert::keyPressEvent(QKeyEvent *event)
{
    // Escape answers only a "Cancel" button: the box must not pick another
    // button (or close unanswered) on its own.
    if (event->key() == Qt::Key_Escape && !escapeButton()) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}
