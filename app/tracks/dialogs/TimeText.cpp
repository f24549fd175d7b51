/*
 * Checks typed time text with a length limit and one whole-text pattern, built on the first call
 * and kept.
 */
#include "app/tracks/dialogs/TimeText.h"

#include <QtCore/QRegularExpression>

namespace tracks {

bool isValidTimeText(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9][0-9]+:+[0-5][0-9]+:[0-5][0-9]+(.+[0-9]|)")));
    return text.size() <= 10 && pattern.match(text).hasMatch();
}

} // namespace tracks
