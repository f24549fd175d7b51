/*
 * Helpers for names, random numbers, text order and plane geometry, free of any canvas object. Two
 * results outlive their call in file-level variables: the last time stamp, which keeps the next
 * name different, and the last extended-precision angle, which can be fetched again. Neither is
 * locked.
 */
#include "strokara/canvas/Tools.h"

#include <QtCore/QDateTime>
#include <QtCore/QThread>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace strokara {

namespace {

constexpr long double kPiL = 3.141592653589793238462643383279502884L;

qint64 lastDateValue = -1;
long double lastRadian = 0.0L;

QString formattedNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

} // namespace

QString Tools::dateString()
{
    QString name = formattedNow();
    // Compared as numbers: 17 digits fit into 64 bits. The wait lets the millisecond field move
    // on.
    while (name.toLongLong() == lastDateValue) {
        QThread::msleep(10);
        name = formattedNow();
    }
    lastDateValue = name.toLongLong();
    return name;
}

int64_t Tools::randInteger() { return std::rand(); }

int32_t Tools::randValueBegin(int32_t begin, int32_t end)
{
    if (begin == end) return begin;
    // Widened to 64 bits so that the difference of two distant limits cannot overflow. The upper
    // limit is not reached: 3 and 7 give 3 to 6.
    const int64_t span = std::llabs(int64_t(end) - int64_t(begin));
    return static_cast<int32_t>(begin + std::rand() % span);
}

int32_t Tools::string(const QString &first, const QString &second)
{
    const QByteArray a = first.toUtf8();
    const QByteArray b = second.toUtf8();
    // Only the common length is compared here; on a tie the shorter text sorts first, so "ab"
    // precedes "abc".
    const int result = std::memcmp(a.constData(), b.constData(), size_t(std::min(a.size(), b.size())));
    if (result != 0) return result;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int64_t ExponentialWithInter(uint32_t n)
{
    // Higher bits are dropped before the search: 1048577 becomes 1 and gives 1, while 800 gives
    // 1024.
    n &= 0xFFFFFu;
    int64_t value = 1;
    while (value < n) value <<= 1;
    return value;
}

QRectF RectWithSize(double width, double height) { return QRectF(0.0, 0.0, width, height); }

QSizeF CGSizeApplyRotation(QSizeF size, float angle)
{
    const double w = size.width(), h = size.height();
    const double r = std::sqrt(w * w + h * h);
    const double theta = std::atan2(h, w);
    const double a = angle;
    // The two diagonals of the rectangle decide the extent, and the larger projection wins: 4 by 3
    // turned a quarter gives about 3 by 4.
    return QSizeF(r * std::max(std::fabs(std::cos(a + theta)), std::fabs(std::cos(a - theta))),
                  r * std::max(std::fabs(std::sin(a + theta)), std::fabs(std::sin(a - theta))));
}

float RadianF(QPointF from, QPointF to)
{
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    if (dx == 0.0 && dy == 0.0) return 0.0f; // no direction
    double angle = std::atan(dy / dx);
    // Moves leftward directions into their own half turn: (-1, 1) gives -pi/4 - pi = -5pi/4, not
    // 3pi/4.
    if (dx < 0.0) angle -= kPiL;
    return static_cast<float>(angle);
}

long double RadianLD(QPointF from, QPointF to)
{
    const long double dx = (long double)to.x() - from.x();
    const long double dy = (long double)to.y() - from.y();
    if (dx == 0.0L && dy == 0.0L) {
        lastRadian = 0.0L; // no direction
        return lastRadian;
    }
    long double angle = std::atan(dy / dx);
    if (dx < 0.0L) angle -= kPiL;
    lastRadian = angle;
    return angle;
}

long double lastRadianLD() { return lastRadian; }

} // namespace strokara
