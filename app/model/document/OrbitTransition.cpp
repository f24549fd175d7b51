/*
 * Converts a transition between its dictionary and typed fields, and reads and edits its
 * durations. Constructors and setDurations() put [1.0] in place of an empty duration list, so
 * readers find an entry after either.
 */
#include "app/model/document/OrbitTransition.h"

#include "app/model/document/TransitionTypes.h"
#include "app/model/sources/StoredValue.h"

#include <QtCore/QVariantList>

#include <algorithm>
#include <cmath>


namespace {
const QString kIndexs = QStringLiteral("indexs");
const QString kType = QStringLiteral("type");
const QString kLocation = QStringLiteral("location");
const QString kDurations = QStringLiteral("durations");
constexpr int64_t kMostPosition = int64_t(1) << 30;
} // namespace

OrbitTransition::OrbitTransition()
    : m_durations{1.0}
{
}

OrbitTransition::OrbitTransition(const QVariantMap &info)
{
    // Positions count clips; stored values far outside any track are kept
    // in a range where re-indexing cannot overflow.
    const QVariantList indexs = info.value(kIndexs).toList();
    // Clamping keeps -1 as the lowest position and 2^30 as the highest: a stored 5000000000
    // becomes 1073741824.
    for (const QVariant &index : indexs)
        m_materialIndexs.append(std::clamp<int64_t>(StoredValue::integerValue(index), -1, kMostPosition));
    m_location = int32_t(StoredValue::integerValue(info.value(kLocation)));
    m_transitionType = int32_t(StoredValue::integerValue(info.value(kType)));
    const QVariantList durations = info.value(kDurations).toList();
    for (const QVariant &duration : durations) {
        const double seconds = StoredValue::doubleValue(duration);
        // Infinite entries are dropped and later ones move up, so [inf, 2] loads as [2].
        // Unreadable text is kept as a 0 entry, since doubleValue() returns 0 for it.
        if (std::isfinite(seconds))
            m_durations.append(seconds);
    }
    if (m_durations.isEmpty())
        m_durations.append(1.0);
}

QVariantMap OrbitTransition::transitionInfo() const
{
    QVariantMap info;
    if (!m_materialIndexs.isEmpty()) {
        QVariantList indexs;
        for (int64_t index : m_materialIndexs)
            indexs.append(QVariant::fromValue<qint64>(index));
        info.insert(kIndexs, indexs);
    }
    info.insert(kType, QVariant::fromValue<qint64>(m_transitionType));
    info.insert(kLocation, QVariant::fromValue<qint64>(m_location));
    QVariantList durations;
    for (double duration : m_durations)
        durations.append(duration);
    info.insert(kDurations, durations);
    return info;
}

bool OrbitTransition::isOverlap() const
{
    // The type alone is not enough: a blend type at the head or tail of a clip does not overlap.
    return m_location == Between
        && (TransitionTypes::isBlendTransition(m_transitionType)
            || TransitionTypes::isCrossTransition(m_transitionType));
}

double OrbitTransition::totalDuration() const
{
    double total = 0.0;
    // Each entry is rounded to a float before the sum is formed in double, so 0.1 adds about
    // 0.1000000015. durationAtIndex() returns the entry unrounded.
    for (double duration : m_durations)
        total += double(float(duration));
    return total;
}

double OrbitTransition::durationAtIndex(qsizetype index) const
{
    if (m_durations.isEmpty())
        return 0.0;
    // A negative index also gives the last entry.
    if (index < 0 || index >= m_durations.size())
        return m_durations.last();
    return m_durations.at(index);
}

void OrbitTransition::setDuration(double seconds, qsizetype index)
{
    // An index outside the list is not kept as a position: index 5 on a one-entry list stores the
    // value at index 1. A negative index appends too.
    if (index >= 0 && index < m_durations.size())
        m_durations[index] = seconds;
    else
        m_durations.append(seconds);
}

void OrbitTransition::setDurations(const QList<double> &durations)
{
    m_durations = durations.isEmpty() ? QList<double>{1.0} : durations;
}
