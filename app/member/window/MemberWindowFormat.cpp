/*
 * Turns sizes, dates and pictures into the form the member window shows, without keeping state.
 * Dates are passed to the cloud views' formatter; sizes, day counts and rounded pictures are
 * worked out here.
 */
#include "app/member/window/MemberWindowFormat.h"

#include "app/cloud/views/CloudDateText.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace memberwindow {

namespace {

constexpr qint64 kMebibyte = 1024 * 1024;
constexpr qint64 kGibibyte = 1024 * kMebibyte;

} // namespace

QString fileSizeStr(qint64 bytes)
{
    // The integer division drops the remainder first: 1500 bytes show as "1.0K", and anything
    // below 1024 as "0.0K". 1572864 bytes are 1536 kilobytes and show as "1.5M".
    const qint64 kilobytes = bytes / 1024;
    float value = float(kilobytes);
    char unit = 'K';
    if (bytes >= kGibibyte) {
        value = float(kilobytes) / 1048576.0f;
        unit = 'G';
    } else if (bytes >= kMebibyte) {
        value = float(kilobytes) / 1024.0f;
        unit = 'M';
    }
    return QString::asprintf("%0.1f%c", double(value), unit);
}

QString fileDateStr(const QDateTime &date)
{
    return cloudviews::dateText(date, QString::fromLatin1(cloudviews::kMemberFileDatePattern));
}

QString fileDateStr1(const QDateTime &date)
{
    return cloudviews::dateText(date, QString::fromLatin1(cloudviews::kMemberFileTimePattern));
}

int daysFromDate(const QDateTime &from, const QDateTime &to)
{
    const QDateTime a = from.toLocalTime();
    const QDateTime b = to.toLocalTime();
    // From the 1st at 10:00 to the 3rd at 09:00 the dates differ by 2, but the result is 1. The
    // other way round, -2 becomes -1.
    auto days = int(a.date().daysTo(b.date()));
    // A day counts only once its time of day is reached again.
    if (days > 0 && b.time() < a.time()) --days;
    else if (days < 0 && b.time() > a.time()) ++days;
    return days;
}

QImage imageWithCornerRadius(float radius, QSize size, const QImage &image)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // A painter cannot work on an image without pixels, so an empty size returns early.
    if (size.isEmpty()) return out;
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), double(radius), double(radius));
    painter.setClipPath(clip);
    // The picture is stretched to the whole size whatever its proportions; a null one leaves the
    // bitmap transparent.
    if (!image.isNull()) painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image);
    return out;
}

} // namespace memberwindow
