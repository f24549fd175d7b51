/*
 * Decides whether an edit to a text field may stand. isPartialStringValid runs its checks from the
 * most lenient to the strictest: deletion, length, form, then range. The two static helpers keep
 * no state and can be used alone.
 */
#include "app/shell/widgets/TextFieldFormatter.h"

#include <QtCore/QRegularExpression>

namespace {

bool wholeMatch(const QRegularExpression &pattern, const QString &text)
{
    return pattern.match(text).hasMatch();
}

} // namespace

bool TextFieldFormatter::isPureDeletion(const QString &proposed, const QString &original)
{
    if (proposed.size() >= original.size()) return false;
    qsizetype prefix = 0;
    while (prefix < proposed.size() && proposed.at(prefix) == original.at(prefix)) ++prefix;
    // The suffix may not reach into the prefix, or characters would count twice. "1223" to "123"
    // gives prefix 2 and suffix 1, which covers all 3: a deletion. "123" to "15" gives 1 and 0:
    // not one.
    qsizetype suffix = 0;
    while (suffix < proposed.size() - prefix
           && proposed.at(proposed.size() - 1 - suffix) == original.at(original.size() - 1 - suffix))
        ++suffix;
    return prefix + suffix == proposed.size();
}

qint32 TextFieldFormatter::leadingIntValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // One above the largest qint32, so that -2147483648 can still be reached. Capping at every
    // digit also keeps long inputs from overflowing the 64-bit value.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i)
        value = qMin(limit, value * 10 + (text.at(i).unicode() - '0'));
    if (negative) return qint32(qMax<qint64>(-value, std::numeric_limits<qint32>::min()));
    return qint32(qMin<qint64>(value, std::numeric_limits<qint32>::max()));
}

bool TextFieldFormatter::isPartialStringValid(const QString &proposed, Range, const QString &original,
                                              Range) const
{
    if (isPureDeletion(proposed, original)) return true;
    if (proposed.size() > m_maxLen) return false;
    if (!m_isOnlyNumber) return true;
    // \A and \z bind the whole text; a $ would also accept a trailing newline.
    static const QRegularExpression negativeForm(QStringLiteral("\\A(?:-[0-9]{0,4}|[0-9]{0,4})\\z"));
    // "5." and ".5" pass, a lone "." does not.
    static const QRegularExpression decimalForm(QStringLiteral("\\A-?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)\\z"));
    if (!wholeMatch(m_isSupportNegative ? negativeForm : decimalForm, proposed)) return false;
    // The fraction is ignored for the range: with a maximum of 12, "12.9" reads as 12 and passes.
    const qint64 value = leadingIntValue(proposed);
    return m_minValue <= value && value <= m_maxValue;
}
