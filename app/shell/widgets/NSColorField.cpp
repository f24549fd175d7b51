/*
 * Judges the colour text when an editing session ends, not while it is typed, and then hands the
 * result to the completion block.
 */
#include "app/shell/widgets/NSColorField.h"

#include "platform/foundation/ColorText.h"

#include <QtCore/QRegularExpression>

NSColorField::NSColorField(QWidget *parent) : InputField(parent) {}

bool NSColorField::isColorText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("\\A#[A-Fa-f0-9]{8}\\z"));
    return text.size() == 9 && pattern.match(text).hasMatch();
}

void NSColorField::didBeginEditing(const QString &textBefore)
{
    m_originalText = textBefore;
    InputField::didBeginEditing(textBefore);
}

void NSColorField::didEndEditing()
{
    clearFocus();
    const QString entered = text();
    // An allowed empty entry leaves m_previousString as it was.
    if (m_isCanEmpty && entered.isEmpty()) {
        if (m_inputCompleteBlock) m_inputCompleteBlock(m_originalText, std::nullopt);
    } else {
        if (isColorText(entered)) m_previousString = entered;
        else setText(m_previousString);
        if (m_inputCompleteBlock) {
            // Reads text() again because a bad entry has just been replaced: after "#12" with
            // "#FF0000FF" as the previous string, the colour comes from the latter.
            const QColor color = platform::colorWithHexString(text());
            m_inputCompleteBlock(m_originalText, color.isValid() ? std::optional<QColor>(color) : std::nullopt);
        }
    }
    InputField::didEndEditing();
}
