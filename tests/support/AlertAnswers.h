#pragma once
// Answering the program's alerts and typing into its fields as a user
// would, for GUI tests.

#include <QtCore/QString>

class InputField;

namespace quiblet::test {

// The text of the alert on screen, or empty.
QString alertText();
// Presses the alert's button titled `title`; false without an alert.
bool answerAlert(const QString &title = QStringLiteral("OK"));
// Replaces the field's text by typing, as one editing session, and ends
// the session with Return.
void typeInto(InputField *field, const QString &text);
// Types without ending the session.
void typeWithoutEnding(InputField *field, const QString &text);

} // namespace quiblet::test
