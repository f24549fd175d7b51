/*
 * Accepts a time text such as 00:01:30.5 only when it fits one pattern whole, within ten
 * characters.
 */
#include "app/model/editor/TimeText.h"

#include <QtCore/QRegularExpression>

namespace timetext {

bool isValid(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9][0-9]+:+[0-5][0-9]+:[0-5][0-9]+(.+[0-9]|)")));
    return text.size() <= 10 && pattern.match(text).hasMatch();
}

} // namespace timetext
