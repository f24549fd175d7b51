// The project document's edits: inserting sources, placing clips on their
// track, reordering annotations and moving clips between positions and tracks.

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/document/VideoDataUndoRecorder.h"
#include "app/model/sources/OVSource.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPictureType = 2;
constexpr int kAudioType = 3;
// Given to a picture clip that arrives without a positive duration, as it would otherwise take up
// no room on the track.
constexpr double kTrackPictureDuration = 4.0;

// Start plus length; the next clip on a track is placed at this time.
double endOf(const OVSource &source)
{
    return source.startTime() + source.duration();
}

// Tenths of a second as the editor rounds them; values a float cannot hold
// (the unplaced marker) stay as they are.
double roundedTime(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1.0e7)
        return seconds;
    return double(OVSource::precisionTime(float(seconds)));
}

// Gives -1 for a missing value. Check it before adding 1: the sum would be 0, a valid index at the
// front of the list.
template<typename List, typename T>
qsizetype indexIn(const List &list, const T &value)
{
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : qsizetype(it - list.begin());
}

// An index outside the list, including -1 and the list's size, appends. The result of a failed
// search can thus be passed on directly and the value is still stored.
template<typename List, typename T>
void insertAt(List &list, qsizetype index, const T &value)
{
    if (index < 0 || index >= qsizetype(list.size()))
        list.push_back(value);
    else
        list.insert(list.begin() + index, value);
}

template<typename List, typename T>
void eraseValue(List &list, const T &value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Includes the lowest position itself, as a clip inserted there pushes its present holder up. A
// transition without positions passes too, with nothing to shift.
bool allPositionsAtLeast(const OrbitTransition &transition, int64_t lowest)
{
    const auto &indexs = transition.materialIndexs();
    return std::all_of(indexs.begin(), indexs.end(), [&](int64_t i) { return i >= lowest; });
}

void shiftPositions(OrbitTransition &transition, int64_t by)
{
    QList<int64_t> indexs = transition.materialIndexs();
    for (int64_t &index : indexs)
        index += by;
    transition.setMaterialIndexs(indexs);
}

} // namespace

// Puts a clip at the end of the last track, creating a first track when there is none, and any
// other source at the end of the full list. If the last clip of that track ends at 12.5, the new
// one starts there.
void VideoDataManager::addSource(const SourcePtr &source)
{
    ensureContentsLoaded();
    if (!source)
        return;
    if (source->isTrackClip()) {
        if (m_orbits.empty())
            addOrbit();
        const int64_t track = int64_t(m_orbits.size()) - 1;
        source->setOrbitIndex(track);
        const SourceList order = materialsWithOrbitIndex(track);
        source->setStartTime(order.empty() ? 0.0 : endOf(*order.back()));
    }
    insertSource(source, qsizetype(m_allSources.size()), 0);
}

// The meaning of index depends on relativeType: with 0 it counts in m_allSources, otherwise in the
// list of the source's own kind, clips or annotations. Start, duration and track number are put in
// order first, because placing the clip and shifting its followers rely on them.
void VideoDataManager::insertSource(const SourcePtr &source, qsizetype index, int32_t relativeType)
{
    ensureContentsLoaded();
    if (!source)
        return;
    source->setProjectContext(m_projectContext);
    setNeedSave(true);
    const bool clip = source && source->isTrackClip();

    if (clip && source->sourceType() == kPictureType && source->duration() <= 0.0)
        source->setDuration(kTrackPictureDuration);
    // A file read elsewhere may carry the unplaced marker as infinity.
    if (!clip && (source->startTime() == OVSource::kUnplacedStartTime || !std::isfinite(source->startTime())))
        source->setStartTime(m_currentTime);
    // Both values are rounded before the clip is placed, so the followers are moved by the same
    // length that the clip keeps.
    source->setStartTime(roundedTime(source->startTime()));
    source->setDuration(roundedTime(source->duration()));

    if (clip && !orbitAt(source->orbitIndex())) {
        // A clip always lands on an existing track.
        if (m_orbits.empty())
            addOrbit();
        // With two tracks, a track number of 5 becomes 1 and a negative one becomes 0.
        source->setOrbitIndex(std::clamp<int64_t>(source->orbitIndex(), 0, int64_t(m_orbits.size()) - 1));
    }

    if (relativeType != 0) {
        // This branch fills the kind's list directly and then the full list, with no rebuild in
        // between.
        insertAt(clip ? m_videoMaterialAry : m_annotationsAry, index, source);
        if (clip) {
            placeClipInTrack(source);
            m_allSources.push_back(source);
        } else {
            // The stored order keeps the annotations' order: the source goes
            // before the annotation that now follows it (else after the one
            // before it), so a later rebuild of the lists leaves it in place.
            const qsizetype at = indexIn(m_annotationsAry, source);
            if (at + 1 < qsizetype(m_annotationsAry.size()))
                insertAt(m_allSources, indexIn(m_allSources, m_annotationsAry[size_t(at + 1)]), source);
            else if (at > 0)
                insertAt(m_allSources, indexIn(m_allSources, m_annotationsAry[size_t(at - 1)]) + 1, source);
            else
                m_allSources.push_back(source);
        }
    } else {
        // Here only the full list is filled and rebuildLists brings the other two in line. It has
        // to run before placeClipInTrack, which looks up the clip's position on its track.
        insertAt(m_allSources, index, source);
        rebuildLists();
        if (clip)
            placeClipInTrack(source);
    }

    resetPlayDuration();
    // Recorded after placement, so the recorder gets the source with its final track and start
    // time.
    if (VideoDataUndoRecorder *recorder = undoRecorder())
        recorder->backupAddSource(source);
    // Clips and sounds are entered in the library by file path; other annotations are not.
    if (clip || source->sourceType() == kAudioType)
        addToLibrary(source->filePath());
    save();
}

// Expects the clip to be in the lists already, while start times and transitions still describe
// the track without it. Call it once per insertion: a second call would shift the followers and
// the transitions again.
void VideoDataManager::placeClipInTrack(const SourcePtr &clip)
{
    const SourceList order = materialsWithOrbitIndex(clip->orbitIndex());
    const qsizetype a = positionInOrder(order, clip);
    OrbitProperty *orbit = orbitAt(clip->orbitIndex());
    if (a < 0 || !orbit)
        return;
    // The start time passed in with a clip is replaced here: a track begins at 0 and each inserted
    // clip starts where the one before it ends.
    clip->setStartTime(a == 0 ? 0.0 : endOf(*order[size_t(a - 1)]));

    const TransitionList transitions = orbit->transitionInfo();
    for (const auto &transition : transitions) {
        const auto &indexs = transition->materialIndexs();
        // A pair whose second side was at a joined the two clips that the new one now separates,
        // so it is removed. With a = 1, (0, 1) goes, (1, 2) becomes (2, 3) and a single transition
        // at 0 stays.
        if (indexs.size() == 2 && indexs.at(1) == a)
            orbit->removeTransition(transition);
        else if (allPositionsAtLeast(*transition, a))
            shiftPositions(*transition, 1);
    }

    // Inserting a 4 s clip moves a follower from 6 to 10; the gaps between the followers stay as
    // they were.
    for (size_t k = size_t(a) + 1; k < order.size(); ++k)
        order[k]->setStartTime(order[k]->startTime() + clip->duration());
    refreshSummaries(order);
}

// Takes a position within the clip's own track and turns it into one in the list of all clips,
// which runs track by track. With three clips on track 0, position 1 on track 1 becomes 3 + 1 = 4.
void VideoDataManager::orbitInsertVideoMaterial(const SourcePtr &clip, qsizetype index)
{
    ensureContentsLoaded();
    if (!clip)
        return;
    const int64_t track = clip->orbitIndex();
    const qsizetype below = qsizetype(std::count_if(m_videoMaterialAry.begin(), m_videoMaterialAry.end(),
                                                    [&](const SourcePtr &s) { return s->orbitIndex() < track; }));
    const SourceList order = materialsWithOrbitIndex(track);
    // Positions past the end mean the end of the track. Unclamped, the sum below could fall among
    // the clips of the next track.
    index = std::clamp<qsizetype>(index, 0, qsizetype(order.size()));
    clip->setStartTime(index == 0 ? 0.0 : endOf(*order[size_t(index - 1)]));
    insertSource(clip, below + index, 2);
}

// The target counts after the source has been taken out: in A, B, C, moving 0 to 1 gives B, A, C.
// A relativeType of 0 uses positions in m_allSources. In both cases only that list is edited and
// rebuildLists carries the new order over to the others.
void VideoDataManager::moveAnnotationFromIndex(qsizetype from, qsizetype to, int32_t relativeType)
{
    ensureContentsLoaded();
    if (relativeType == 0) {
        if (from < 0 || from >= qsizetype(m_allSources.size()))
            return;
        const SourcePtr source = m_allSources[size_t(from)];
        m_allSources.erase(m_allSources.begin() + from);
        insertAt(m_allSources, to, source);
    } else {
        // Positions in the annotation list: the annotation goes before the
        // one that holds position `to` once it is taken out, or after the
        // last annotation.
        if (from < 0 || from >= qsizetype(m_annotationsAry.size()))
            return;
        // A copy is enough, as it only serves to find the neighbour; the real annotation list is
        // rebuilt at the end.
        SourceList annotations = m_annotationsAry;
        const SourcePtr source = annotations[size_t(from)];
        annotations.erase(annotations.begin() + from);
        // Erased before the neighbour is looked up, so the index found is valid for the insertion
        // that follows.
        eraseValue(m_allSources, source);
        if (to >= 0 && to < qsizetype(annotations.size()))
            insertAt(m_allSources, indexIn(m_allSources, annotations[size_t(to)]), source);
        else if (!annotations.empty())
            insertAt(m_allSources, indexIn(m_allSources, annotations.back()) + 1, source);
        else
            m_allSources.push_back(source);
    }
    rebuildLists();
    save();
}

void VideoDataManager::moveAnnotation(const SourcePtr &source, qsizetype to, int32_t relativeType)
{
    ensureContentsLoaded();
    const qsizetype from = relativeType == 0 ? indexIn(m_allSources, source) : indexIn(m_annotationsAry, source);
    if (from < 0)
        return;
    moveAnnotationFromIndex(from, to, relativeType);
    save();
}

void VideoDataManager::restorePreparedMove(OrbitProperty &orbit, qsizetype position)
{
    // The track returns to its state before the preparation, start times
    // included.
    const TransitionList transitions = orbit.transitionInfo();
    // Positions go back up before the lifted transitions return. Those still carry their original
    // numbers and would be shifted by mistake if they were appended first. For position 1, (1, 2)
    // becomes (2, 3) again.
    for (const auto &transition : transitions) {
        if (allPositionsAtLeast(*transition, position))
            shiftPositions(*transition, 1);
    }
    for (const auto &lifted : m_transitionsOfMaterial)
        orbit.appendTransition(lifted);
    // The recorded times are absolute and are set directly, so no rounding error builds up from
    // subtracting and adding. Clips that no longer exist are skipped.
    for (const auto &[weak, start] : m_preparedStarts) {
        if (const SourcePtr moved = weak.lock())
            moved->setStartTime(start);
    }
    m_transitionsOfMaterial.clear();
    m_preparedStarts.clear();
}

// First half of a move: the clip stays in the lists, but the start times and transitions of its
// track are changed as if it were gone. Old start times, lifted transitions and the position are
// remembered, so that moveVideoMaterialFromSource can finish the move or restorePreparedMove can
// take it back.
void VideoDataManager::willMoveVideoMaterial(const SourcePtr &clip)
{
    ensureContentsLoaded();
    // A preparation that no move followed is undone first.
    if (m_movePrepared) {
        // The clip is held weakly. If it has been destroyed since, there is no track to restore
        // and the remembered state is just dropped.
        const SourcePtr pending = m_preparedClip.lock();
        OrbitProperty *orbit = pending ? orbitAt(pending->orbitIndex()) : nullptr;
        if (orbit && m_preparedPosition >= 0)
            restorePreparedMove(*orbit, m_preparedPosition);
    }
    // Reset before the early returns, so a null or unlisted clip leaves position -1 and no
    // leftovers from an earlier preparation.
    m_movePrepared = true;
    m_transitionsOfMaterial.clear();
    m_preparedClip = clip;
    m_preparedStarts.clear();
    m_preparedPosition = -1;
    if (!clip)
        return;
    OrbitProperty *orbit = orbitAt(clip->orbitIndex());
    const SourceList order = materialsWithOrbitIndex(clip->orbitIndex());
    const qsizetype i = positionInOrder(order, clip);
    if (!orbit || i < 0)
        return;
    m_preparedPosition = i;

    for (size_t k = size_t(i) + 1; k < order.size(); ++k) {
        // The old time is stored before it is changed. With a 3 s clip lifted, a follower at 8 is
        // remembered as 8 and moved to 5.
        m_preparedStarts.emplace_back(order[k], order[k]->startTime());
        order[k]->setStartTime(order[k]->startTime() - clip->duration());
    }

    const TransitionList transitions = orbit->transitionInfo();
    for (const auto &transition : transitions) {
        const auto &indexs = transition->materialIndexs();
        // Transitions touching the clip are set aside with their positions unchanged; those
        // entirely behind it slide down by one. With i = 1, (1, 2) is lifted and (2, 3) becomes
        // (1, 2).
        if (indexs.contains(i)) {
            m_transitionsOfMaterial.push_back(transition);
            orbit->removeTransition(transition);
        } else if (allPositionsAtLeast(*transition, i + 1)) {
            shiftPositions(*transition, -1);
        }
    }
}

// Second half of a move. The target index counts the track's clips without the moved one: in A, B,
// C, moving A to 1 gives B, A, C. The order of steps matters: the source track is already closed
// up by the preparation, then the clip enters the destination, and last the transitions there are
// re-indexed.
void VideoDataManager::moveVideoMaterialFromSource(const SourcePtr &clip, qsizetype toIndex, int64_t toOrbit)
{
    ensureContentsLoaded();
    if (!clip || indexIn(m_videoMaterialAry, clip) < 0)
        return;
    // A call without a preparation, or with one made for another clip, prepares here, which also
    // undoes the other one.
    if (!m_movePrepared || m_preparedClip.lock() != clip)
        willMoveVideoMaterial(clip);
    // Cleared before any return below, so a finished or abandoned move is not restored by the next
    // preparation.
    m_movePrepared = false;

    const int64_t s = clip->orbitIndex();
    const qsizetype f = m_preparedPosition;
    OrbitProperty *source = orbitAt(s);
    if (!source || f < 0)
        return;

    int64_t d = std::max<int64_t>(toOrbit, 0);
    qsizetype r = std::max<qsizetype>(toIndex, 0);

    // Back at its old place the clip changes nothing, so the preparation is undone and the
    // transitions with its neighbours survive.
    if (d == s && r == f) {
        restorePreparedMove(*source, f);
        return;
    }
    m_preparedStarts.clear();

    // A track number past the last one asks for a new track; the model adds
    // one while there are at most three.
    if (d >= int64_t(m_orbits.size())) {
        if (d <= 2)
            addOrbit();
        d = int64_t(m_orbits.size()) - 1;
        r = 0;
    }
    // Looked up only after a track may have been added, since that changes m_orbits.
    OrbitProperty *destination = orbitAt(d);

    // Taken out before counting, so that n and the track order both describe the clips without the
    // moved one, as e requires.
    eraseValue(m_videoMaterialAry, clip);
    const qsizetype n = qsizetype(std::count_if(m_videoMaterialAry.begin(), m_videoMaterialAry.end(),
                                                [&](const SourcePtr &c) { return c->orbitIndex() < d; }));
    const SourceList order = materialsWithOrbitIndex(d);
    clip->setOrbitIndex(d);
    const qsizetype e = std::min(r, qsizetype(order.size()));

    clip->setStartTime(e == 0 ? 0.0 : endOf(*order[size_t(e - 1)]));
    const double shift = double(float(clip->duration()));
    for (size_t k = size_t(e); k < order.size(); ++k)
        order[k]->setStartTime(order[k]->startTime() + shift);

    // n clips lie on lower tracks and e come before it on its own: with 3 and 1 it goes to index
    // 4.
    insertAt(m_videoMaterialAry, n + e, clip);

    if (size_t(e) < order.size()) {
        const qsizetype m = indexIn(m_allSources, order[size_t(e)]);
        eraseValue(m_allSources, clip);
        insertAt(m_allSources, m + 1, clip);
    } else {
        eraseValue(m_allSources, clip);
        m_allSources.push_back(clip);
    }

    // Head and tail transitions concern the clip alone and travel with it. Those between two clips
    // are dropped, as the neighbour they joined is no longer next to it.
    TransitionList travelling;
    for (const auto &lifted : m_transitionsOfMaterial) {
        if (lifted->location() == OrbitTransition::Head || lifted->location() == OrbitTransition::Tail)
            travelling.push_back(lifted);
    }
    m_transitionsOfMaterial.clear();

    // The clip's own transitions are appended only after this loop; otherwise they would be
    // shifted away from position e. A pair that joined e - 1 and e is split by the arriving clip
    // and removed.
    const TransitionList transitions = destination->transitionInfo();
    for (const auto &transition : transitions) {
        const auto &indexs = transition->materialIndexs();
        if (transition->location() == OrbitTransition::Between && indexs.size() >= 2 && indexs.at(1) == e)
            destination->removeTransition(transition);
        else if (allPositionsAtLeast(*transition, e))
            shiftPositions(*transition, 1);
    }
    for (const auto &transition : travelling) {
        transition->setMaterialIndexs({int64_t(e)});
        destination->appendTransition(transition);
    }

    refreshSummaries(materialsWithOrbitIndex(d));
    if (s != d)
        refreshSummaries(materialsWithOrbitIndex(s));
}

// The position the clip had before it was lifted, while its preparation is pending. Otherwise -1,
// also when another clip is the prepared one.
qsizetype VideoDataManager::preparedMovePosition(const SourcePtr &clip) const
{
    if (!clip || !m_movePrepared || m_preparedClip.lock() != clip)
        return -1;
    return m_preparedPosition;
}

// Annotations take the values unchecked and may overlap. A clip is limited by its neighbours on
// the same track, whose own times are not touched.
void VideoDataManager::updateStartTime(double startTime, double duration, const SourcePtr &source)
{
    ensureContentsLoaded();
    if (!source)
        return;
    if (!(source && source->isTrackClip())) {
        source->setStartTime(startTime);
        source->setDuration(duration);
        return;
    }
    const SourceList order = materialsWithOrbitIndex(source->orbitIndex());
    const qsizetype c = positionInOrder(order, source);
    if (c < 0)
        return;
    // If the clip before ends at 4, a requested start of 3.5 becomes 4. The first clip can go down
    // to 0.
    const double lower = c == 0 ? 0.0 : double(float(endOf(*order[size_t(c - 1)])));
    const bool bounded = size_t(c) + 1 < order.size();
    const double upper = bounded ? double(float(endOf(*order[size_t(c) + 1]))) : 0.0;
    source->setStartTime(std::max(startTime, lower));
    source->setDuration(duration);
    if (bounded && endOf(*source) > upper)
        source->setDuration(upper - startTime);
}

// A clip's neighbours are those on its own track; for an annotation the annotation list decides,
// whatever the start times are. Null comes back for the last entry and for a source not in the
// list.
VideoDataManager::SourcePtr VideoDataManager::nextSourceWithSource(const SourcePtr &source) const
{
    ensureContentsLoaded();
    if (!source)
        return nullptr;
    const SourceList list = (source && source->isTrackClip())
        ? materialsWithOrbitIndex(source->orbitIndex())
        : m_annotationsAry;
    const qsizetype i = indexIn(list, source);
    if (i < 0 || size_t(i) + 1 >= list.size())
        return nullptr;
    return list[size_t(i) + 1];
}

VideoDataManager::SourcePtr VideoDataManager::previousSourceWithSource(const SourcePtr &source) const
{
    ensureContentsLoaded();
    if (!source)
        return nullptr;
    const SourceList list = (source && source->isTrackClip())
        ? materialsWithOrbitIndex(source->orbitIndex())
        : m_annotationsAry;
    const qsizetype i = indexIn(list, source);
    // Covers two cases at once: -1 for a source that is not listed and 0 for the first, which has
    // none before it.
    if (i <= 0)
        return nullptr;
    return list[size_t(i) - 1];
}

// Reads only the last entry of m_videoMaterialAry: starting at 8 and lasting 4 it gives 12.
// Without clips the result is 0.
double VideoDataManager::videoMeterialLength() const
{
    ensureContentsLoaded();
    return m_videoMaterialAry.empty() ? 0.0 : endOf(*m_videoMaterialAry.back());
}
