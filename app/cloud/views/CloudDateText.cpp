/*
 * Writes a time stamp as text by walking the pattern once from left to right. Each step takes
 * either a quoted stretch or a run of equal characters, appends its text and moves the index past
 * it. The stamp is turned into local time once, before the loop, so the date and clock fields
 * belong to the same moment.
 */
#include "app/cloud/views/CloudDateText.h"

#include <QtCore/QLocale>

namespace cloudviews {

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString dateText(const QDateTime &when, const QString &pattern)
{
    const QDateTime local = when.toLocalTime();
    const QDate date = local.date();
    // Hour 0 gives "0" for "K" and "12" for "hh"; hour 15 gives "3" and "03".
    const QTime time = local.time();
    const QLocale locale = QLocale::system();
    QString text;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar letter = pattern.at(i);
        if (letter == QLatin1Char('\'')) {
            const qsizetype close = pattern.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            // Without a closing quote the rest of the pattern is literal, and the index then lands
            // past the end, which stops the loop.
            text += end == i + 1 ? QStringLiteral("'") : pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == letter) ++run;
        // The whole run must match: "MMMM" is not "MMM" plus "M" but falls to the last branch and
        // is written unchanged.
        const QString token = pattern.mid(i, run);
        if (token == QLatin1String("EEE"))
            text += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
        else if (token == QLatin1String("MMM"))
            text += locale.monthName(date.month(), QLocale::ShortFormat);
        else if (token == QLatin1String("MM"))
            text += twoDigits(date.month());
        else if (token == QLatin1String("dd"))
            text += twoDigits(date.day());
        else if (token == QLatin1String("yyyy"))
            text += QString::number(date.year());
        else if (token == QLatin1String("a") || token == QLatin1String("aa"))
            text += time.hour() < 12 ? locale.amText() : locale.pmText();
        else if (token == QLatin1String("K"))
            text += QString::number(time.hour() % 12);
        else if (token == QLatin1String("hh"))
            text += twoDigits(time.hour() % 12 == 0 ? 12 : time.hour() % 12);
        else if (token == QLatin1String("HH"))
            text += twoDigits(time.hour());
        else if (token == QLatin1String("mm"))
            text += twoDigits(time.minute());
        else if (token == QLatin1String("ss"))
            text += twoDigits(time.second());
        else
            text += token;
        i += run;
    }
    return text;
}

} // namespace cloudviews
