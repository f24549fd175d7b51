#pragma once
// A one-line text field that reports its editing to a delegate of its own
// and lets an optional formatter refuse edits. Every user edit (typed,
// pasted, dropped) is checked against the text and selection it replaces,
// which the field keeps itself (a QValidator sees only the proposed text);
// a refused edit leaves the field exactly as it was. An editing session
// begins with the first accepted change and ends on Return or when the
// focus leaves. Key releases go on to the window, so its shortcut monitor
// sees them while text is edited. Main thread.

#include "app/shell/widgets/TextFieldFormatter.h"

#include <QtWidgets/QLineEdit>

#include <memory>

class InputFieldDelegate;

class InputField : public QLineEdit {
public:
    explicit InputField(QWidget *parent = nullptr);
    ~InputField() override;

    InputFieldDelegate *fieldDelegate() const { return m_fieldDelegate; }
    void setFieldDelegate(InputFieldDelegate *delegate) { m_fieldDelegate = delegate; }
    TextFieldFormatter *formatter() const { return m_formatter.get(); }
    void setFormatter(std::unique_ptr<TextFieldFormatter> formatter) { m_formatter = std::move(formatter); }
    bool isEditing() const { return m_editing; }

    // Whether the field takes `proposed` (with the cursor at `cursor`) in
    // place of what it shows now; asked before every change.
    bool acceptsEdit(const QString &proposed, int cursor);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // The start of an editing session, with the text it began from, and its
    // end; subclasses add their own handling.
    virtual void didBeginEditing(const QString &textBefore);
    virtual void didEndEditing();

private:
    void userEdited();
    void remember();
    bool endEditing();

    InputFieldDelegate *m_fieldDelegate = nullptr;
    std::unique_ptr<TextFieldFormatter> m_formatter;
    QString m_text;                        // the text shown (after the last accepted change)
    TextFieldFormatter::Range m_selection; // its selection, or the cursor
    QString m_textBeforeEdit;              // what the latest accepted edit replaced
    bool m_editing = false;
};
