/*
 * Turns byte counts into the texts and the ratio for cloud storage. storageText scales the used
 * amount through storageSize but always writes the full amount in GB, so the two numbers may carry
 * different units.
 */
#include "app/member/window/StorageText.h"

#include <algorithm>

namespace memberwindow {

QStringList storageSize(float bytes)
{
    float value = bytes / 1024.0f;
    const char *const units[] = {"MB", "GB", "TB"};
    QString text;
    QString unit;
    // 5368709120 bytes enter as 5242880, become 5120 in the MB round, and leave as "5.0" with
    // "GB". The limit is tested before rounding, so 1023.96 MB reads "1024.0 MB".
    for (const char *candidate : units) {
        value /= 1024.0f;
        text = QString::asprintf("%0.1f", double(value));
        unit = QString::fromLatin1(candidate);
        if (value < 1024.0f) break;
    }
    return {text, unit};
}

QString storageText(double used, double full, QString *valueText, QString *fullText)
{
    const QStringList size = storageSize(float(used));
    const QString fullNumber = QString::asprintf("%0.1f", double(float(full / 1024.0 / 1024.0 / 1024.0)));
    if (valueText) *valueText = size.value(0);
    if (fullText) *fullText = fullNumber;
    return QStringLiteral("%1 %2 used of %3 GB").arg(size.value(0), size.value(1), fullNumber);
}

float storageRatio(double used, double full)
{
    // Written as a negation so that a NaN total also gives 0.
    if (!(full > 0)) return 0.0f;
    return std::clamp(float(used) / float(full), 0.0f, 1.0f);
}

} // namespace memberwindow
