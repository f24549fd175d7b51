#pragma once
// The member window's texts and pictures of values: file sizes ("1.0K",
// "1023.0K", "1.0M", "1.0G"), file dates, whole days between two dates and
// pictures cut to a rounded shape (the toolbar's avatar).

#include <QtCore/QDateTime>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace memberwindow {

// "%0.1f%c": kilobytes (whole) below 1 MiB, then that count in MiB, then
// in GiB, each formed in single precision.
QString fileSizeStr(qint64 bytes);
// "yyyy/MM/dd" and "yyyy/MM/dd hh:mm:ss" (12-hour, no marker), local time.
QString fileDateStr(const QDateTime &date);
QString fileDateStr1(const QDateTime &date);
// Whole days from `from` to `to` in local time (negative when `to` is
// earlier).
int daysFromDate(const QDateTime &from, const QDateTime &to);
// The picture scaled into a premultiplied ARGB bitmap of `size`, clipped to
// a rectangle with corners of `radius` (a circle when the radius is half
// the side).
QImage imageWithCornerRadius(float radius, QSize size, const QImage &image);

} // namespace memberwindow
