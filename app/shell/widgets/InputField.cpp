/*
 * Turns the line edit's signals into an editing session. A proposed text goes through the
 * validator to acceptsEdit, which judges it against the text and selection last recorded by the
 * signal handlers. An accepted user edit reaches userEdited, which opens the session if none is
 * open and reports the change. Return and loss of focus both lead to endEditing, where the
 * delegate may keep the session open.
 */
#include "app/shell/widgets/InputField.h"

#include "app/shell/widgets/InputFieldDelegate.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QValidator>

namespace {

// Hands every proposed text to its field, which knows what it replaces.
class EditValidator : public QValidator {
public:
    explicit EditValidator(InputField *field) : QValidator(field), m_field(field) {}

    State validate(QString &input, int &cursor) const override
    {
        return m_field->acceptsEdit(input, cursor) ? Acceptable : Invalid;
    }

private:
    InputField *m_field;
};

} // namespace

InputField::InputField(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new EditValidator(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_text = text;
        remember();
    });
    // Qt emits textEdited for user edits but not for setText, so a text set in code opens no
    // session.
    connect(this, &QLineEdit::textEdited, this, &InputField::userEdited);
    connect(this, &QLineEdit::selectionChanged, this, &InputField::remember);
    connect(this, &QLineEdit::cursorPositionChanged, this, &InputField::remember);
    connect(this, &QLineEdit::returnPressed, this, &InputField::endEditing);
}

InputField::~InputField() = default;

void InputField::remember()
{
    // Selecting "bc" in "abcd" stores {1, 2}; a bare cursor after "ab" stores {2, 0}.
    if (hasSelectedText()) m_selection = {selectionStart(), selectionLength()};
    else m_selection = {cursorPosition(), 0};
}

bool InputField::acceptsEdit(const QString &proposed, int cursor)
{
    // The shown text itself (asked when the field checks its input) passes.
    if (proposed == m_text) return true;
    // The formatter is asked first, so the delegate is not asked to begin a session for a text
    // that is refused anyway.
    if (m_formatter && !m_formatter->isPartialStringValid(proposed, {cursor, 0}, m_text, m_selection)) return false;
    // Only the user begins a session (a text set by the owner is checked
    // too, but never kept out).
    if (!m_editing && hasFocus() && m_fieldDelegate && !m_fieldDelegate->textShouldBeginEditing(this)) return false;
    m_textBeforeEdit = m_text;
    return true;
}

void InputField::userEdited()
{
    if (!m_editing) {
        m_editing = true;
        didBeginEditing(m_textBeforeEdit);
    }
    if (m_fieldDelegate) m_fieldDelegate->textDidChange(this);
}

bool InputField::endEditing()
{
    if (!m_editing) return true;
    if (m_fieldDelegate && !m_fieldDelegate->textShouldEndEditing(this)) return false;
    // Cleared before didEndEditing, so a focus loss caused in there, as by NSColorField's
    // clearFocus, finds no open session and does not end it twice.
    m_editing = false;
    didEndEditing();
    return true;
}

void InputField::didBeginEditing(const QString &)
{
    if (m_fieldDelegate) m_fieldDelegate->textDidBeginEditing(this);
}

void InputField::didEndEditing()
{
    if (m_fieldDelegate) m_fieldDelegate->textDidEndEditing(this);
}

void InputField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A refused end leaves the session open, so the field takes the focus back.
    if (!endEditing()) setFocus(Qt::OtherFocusReason);
}

void InputField::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    event->ignore();
}
