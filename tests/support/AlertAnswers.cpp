/*
 * Searches the application's widgets for a visible WarnAlert on each call, reads or clicks it, and
 * drives fields with simulated key events. Nothing is remembered between calls. alertText runs
 * pending events before it looks, while answerAlert looks at once, so an alert that is still to be
 * opened by a queued event is missed there.
 */
#include "tests/support/AlertAnswers.h"

#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/WarnAlert.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

namespace quiblet::test {

namespace {

WarnAlert *shownAlert()
{
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *alert = dynamic_cast<WarnAlert *>(widget); alert && alert->isVisible()) return alert;
    return nullptr;
}

} // namespace

QString alertText()
{
    QCoreApplication::processEvents();
    WarnAlert *alert = shownAlert();
    return alert ? alert->text() : QString();
}

bool answerAlert(const QString &title)
{
    WarnAlert *alert = shownAlert();
    if (!alert) return false;
    for (QAbstractButton *button : alert->buttons())
        if (button->text() == title) {
            button->click();
            QCoreApplication::processEvents();
            return true;
        }
    return false;
}

void typeWithoutEnding(InputField *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    // The old text is selected at this point, so the first letter typed replaces it. Empty text
    // has no first letter, and Backspace deletes the selection instead.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        for (const QChar letter : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(letter), Qt::NoModifier);
}

void typeInto(InputField *field, const QString &text)
{
    typeWithoutEnding(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace quiblet::test
