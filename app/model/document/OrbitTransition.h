#pragma once
// One transition on a video track: at the head or the tail of a clip, or
// between two neighbouring clips of the track.
//
// Positions (`materialIndexs`) count in the clip order of the track (clips of
// the track sorted stably by start time). The record is plain data, owned by
// its track through a shared_ptr; main thread only.

#include <QtCore/QList>
#include <QtCore/QVariantMap>

#include <cstdint>

class OrbitTransition {
public:
    enum Location : int32_t { Head = 1, Tail = 2, Between = 3 };

    // Durations [1.0], no positions, location 0, type 0.
    OrbitTransition();
    // From a transition dictionary of the project file. Missing or empty
    // "durations" read as [1.0] (every reader relies on one entry at least).
    explicit OrbitTransition(const QVariantMap &info);

    // The transition dictionary: "indexs" (left out without positions),
    // "type", "location", "durations".
    QVariantMap transitionInfo() const;

    // Between two clips with a blend (or cross) type: the clips overlap.
    bool isOverlap() const;
    // Sum of all duration entries, each taken in single precision.
    double totalDuration() const;
    // The entry at the index, or the last one past the end.
    double durationAtIndex(qsizetype index) const;
    // Replaces the entry at the index, or appends at or past the end.
    void setDuration(double seconds, qsizetype index);

    const QList<int64_t> &materialIndexs() const { return m_materialIndexs; }
    void setMaterialIndexs(const QList<int64_t> &indexs) { m_materialIndexs = indexs; }
    int32_t location() const { return m_location; }
    void setLocation(int32_t location) { m_location = location; }
    int32_t transitionType() const { return m_transitionType; }
    void setTransitionType(int32_t type) { m_transitionType = type; }
    // Editors change entries in place.
    QList<double> &durations() { return m_durations; }
    const QList<double> &durations() const { return m_durations; }
    void setDurations(const QList<double> &durations);

private:
    QList<int64_t> m_materialIndexs;
    int32_t m_location = 0;
    int32_t m_transitionType = 0;
    QList<double> m_durations;
};
