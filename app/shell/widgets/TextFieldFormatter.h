#pragma once
// Checks the text a field would show after an edit (typed, pasted or
// dropped), against the text and selection before it.
//
// Only a pure deletion (characters removed, none inserted) skips the checks,
// so a partly typed number can always be erased; typing over a selection is
// checked like any insertion. A text longer than `maxLen` is refused. For
// numbers (`isOnlyNumber`): with `isSupportNegative` the whole text must be
// "-" and up to 4 digits, or up to 4 digits; otherwise a plain decimal
// (digits with one optional "." whatever the locale, an optional leading
// "-", no exponent). Then the leading integer, read as a saturating 32-bit
// value ("12.5" reads 12, "-" and "" read 0), must lie in [minValue, maxValue].
// `minLen` is not checked while typing: a shorter partial text must be
// typeable. Any thread.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <limits>

class TextFieldFormatter {
public:
    struct Range {
        qsizetype location = 0;
        qsizetype length = 0;
    };

    qint64 minLen() const { return m_minLen; }
    void setMinLen(qint64 length) { m_minLen = length; }
    qint64 maxLen() const { return m_maxLen; }
    void setMaxLen(qint64 length) { m_maxLen = length; }
    bool isOnlyNumber() const { return m_isOnlyNumber; }
    void setIsOnlyNumber(bool only) { m_isOnlyNumber = only; }
    bool isSupportNegative() const { return m_isSupportNegative; }
    void setIsSupportNegative(bool negative) { m_isSupportNegative = negative; }
    qint64 minValue() const { return m_minValue; }
    void setMinValue(qint64 value) { m_minValue = value; }
    qint64 maxValue() const { return m_maxValue; }
    void setMaxValue(qint64 value) { m_maxValue = value; }

    // The object value is the text itself.
    QString stringForObjectValue(const QString &value) const { return value; }

    bool isPartialStringValid(const QString &proposed, Range proposedSelection, const QString &original,
                              Range originalSelection) const;

    // The leading integer of a text, saturated to 32 bits (0 without one).
    static qint32 leadingIntValue(const QString &text);
    // Whether `proposed` is `original` with one run of characters removed
    // and nothing inserted.
    static bool isPureDeletion(const QString &proposed, const QString &original);

private:
    qint64 m_minLen = 0;
    qint64 m_maxLen = std::numeric_limits<qint64>::max();
    bool m_isOnlyNumber = false;
    bool m_isSupportNegative = false;
    qint64 m_minValue = std::numeric_limits<qint64>::min();
    qint64 m_maxValue = std::numeric_limits<qint64>::max();
};
