#pragma once
// A text field for a colour written "#" and eight hex digits (red, green,
// blue, alpha; any case, nothing around them). When an editing session
// ends, a good text becomes `previousString`; anything else puts
// `previousString` back. The completion then gets the text the session
// began from and the colour the field shows (an empty field with
// `isCanEmpty`: no colour). Main thread.

#include "app/shell/widgets/InputField.h"

#include <QtGui/QColor>

#include <functional>
#include <optional>

class NSColorField : public InputField {
public:
    using InputComplete = std::function<void(const QString &originalText, const std::optional<QColor> &color)>;

    explicit NSColorField(QWidget *parent = nullptr);

    QString previousString() const { return m_previousString; }
    void setPreviousString(const QString &text) { m_previousString = text; }
    QString originalText() const { return m_originalText; }
    void setOriginalText(const QString &text) { m_originalText = text; }
    bool isCanEmpty() const { return m_isCanEmpty; }
    void setIsCanEmpty(bool canEmpty) { m_isCanEmpty = canEmpty; }
    void setInputCompleteBlock(InputComplete block) { m_inputCompleteBlock = std::move(block); }

    // Whether `text` is a colour text the field keeps.
    static bool isColorText(const QString &text);

protected:
    void didBeginEditing(const QString &textBefore) override;
    void didEndEditing() override;

private:
    QString m_previousString;
    QString m_originalText;
    bool m_isCanEmpty = false;
    InputComplete m_inputCompleteBlock;
};
