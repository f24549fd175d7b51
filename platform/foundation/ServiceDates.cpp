/*
 * Turns a service timestamp into a UTC QDateTime: a pattern checks the shape, QDate and QTime
 * check the values, and the offset is applied last. An invalid QDateTime is the only sign of
 * failure.
 */
#include "platform/foundation/ServiceDates.h"

#include <QtCore/QRegularExpression>

namespace platform {

QDateTime dateFromServiceSecondsText(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:(Z)|([+-])(\\d{2}):?(\\d{2}))$"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch()) return {};
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    if (!date.isValid() || !time.isValid()) return {};
    int offset = 0;
    if (match.captured(7).isEmpty()) {
        if (number(9) > 14 || number(10) > 59) return {};
        // "+05:30" gives 5 * 3600 + 30 * 60 = 19800 seconds and "-05:30" gives -19800; "Z" keeps
        // 0.
        offset = (number(9) * 3600 + number(10) * 60) * (match.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toUTC();
}

} // namespace platform
