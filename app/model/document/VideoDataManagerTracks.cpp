// The project document's tracks: clip order, transition summaries,
// transition start times and the play duration.

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/TransitionTypes.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSource.h"

#include <algorithm>

namespace {

// Keys of the summary maps kept on clips. The outer map holds "first" and "tail", each an inner
// map of location, type and duration. A side without a transition has no key, so readers test the
// inner map for emptiness.
const QString kFirst = QStringLiteral("first");
const QString kTail = QStringLiteral("tail");
const QString kLocation = QStringLiteral("location");
const QString kType = QStringLiteral("type");
const QString kDuration = QStringLiteral("duration");

QVariantMap summaryEntry(const OrbitTransition &transition, double duration)
{
    return {{kLocation, transition.location()}, {kType, transition.transitionType()}, {kDuration, duration}};
}

double endOf(const OVSource &source)
{
    return source.startTime() + source.duration();
}

} // namespace

bool VideoDataManager::isBlendTransition(int32_t type)
{
    return TransitionTypes::isBlendTransition(type);
}

bool VideoDataManager::isCrossTransition(int32_t type)
{
    return TransitionTypes::isCrossTransition(type);
}

bool VideoDataManager::isFilterTransition(int32_t type)
{
    return TransitionTypes::isFilterTransition(type);
}

bool VideoDataManager::isOnlyLastTransition(int32_t type)
{
    return TransitionTypes::isOnlyLastTransition(type);
}

bool VideoDataManager::enableOnlyHeadTransition(int32_t type)
{
    return TransitionTypes::enableOnlyHeadTransition(type);
}

void VideoDataManager::addOrbit()
{
    ensureContentsLoaded();
    m_orbits.push_back(std::make_shared<OrbitProperty>());
}

// An index out of range is clamped, so the new track lands at the start or the end instead of
// failing.
void VideoDataManager::insertOrbitWithIndex(int64_t index)
{
    ensureContentsLoaded();
    index = std::clamp<int64_t>(index, 0, int64_t(m_orbits.size()));
    m_orbits.insert(m_orbits.begin() + index, std::make_shared<OrbitProperty>());
    // Clips name their track by number, so those at or past the new one move up. With a track
    // inserted at 1, clips on 1 and 2 go to 2 and 3, and clips on 0 stay.
    for (const auto &clip : m_videoMaterialAry) {
        if (clip->orbitIndex() >= index)
            clip->setOrbitIndex(clip->orbitIndex() + 1);
    }
}

// Removes a track together with its clips and saves. An index without a track returns false before
// anything is changed.
bool VideoDataManager::removeOrbitWithIndex(int64_t index)
{
    ensureContentsLoaded();
    if (!orbitAt(index))
        return false;
    waitForSave();
    setNeedSave(true);
    // The clips are gathered into a list of their own first, so erasing from m_allSources does not
    // disturb the loop.
    const SourceList clips = materialsWithOrbitIndex(index);
    for (const auto &clip : clips) {
        releaseSourceFiles(clip);
        std::erase(m_allSources, clip);
    }
    rebuildLists();
    // Clips past the removed track step down to match m_orbits once the gap closes: with track 1
    // removed, clips on 2 move to 1.
    for (const auto &clip : m_videoMaterialAry) {
        if (clip->orbitIndex() > index)
            clip->setOrbitIndex(clip->orbitIndex() - 1);
    }
    m_orbits.erase(m_orbits.begin() + index);
    // The document keeps at least one track, so removing the last one leaves a fresh empty track
    // in its place.
    if (m_orbits.empty())
        addOrbit();
    // Summaries are looked up by track number, so this waits until the clips and m_orbits agree
    // again. It also comes before resetPlayDuration, which reads the summaries when it sets the
    // transition start times.
    for (int64_t track = 0; track < int64_t(m_orbits.size()); ++track)
        refreshSummaries(materialsWithOrbitIndex(track));
    resetPlayDuration();
    save();
    return true;
}

// Counterpart of removeOrbitWithIndex: puts the track object and its clips back. A null track, or
// one the document already holds, is refused.
bool VideoDataManager::restoreOrbit(int64_t index, const std::shared_ptr<OrbitProperty> &orbit,
                                    const std::vector<PlacedSource> &clips, bool replacesOnlyTrack)
{
    ensureContentsLoaded();
    if (!orbit || hasOrbit(orbit))
        return false;
    setNeedSave(true);
    // Drops a lone empty track, such as the one removeOrbitWithIndex adds, so that restoring the
    // only track does not leave two. A track with clips on it is kept even when the caller asks
    // for this.
    if (replacesOnlyTrack && m_orbits.size() == 1 && materialsWithOrbitIndex(0).empty())
        m_orbits.clear();
    index = std::clamp<int64_t>(index, 0, int64_t(m_orbits.size()));
    for (const auto &clip : m_videoMaterialAry) {
        if (clip->orbitIndex() >= index)
            clip->setOrbitIndex(clip->orbitIndex() + 1);
    }
    m_orbits.insert(m_orbits.begin() + index, orbit);

    // Back at their former places, in the order they held them.
    std::vector<PlacedSource> placed = clips;
    // Lower places go in first, so a later insertion cannot push an earlier one away. For places 1
    // and 3, inserting 3 first would let the clip for 1 shift it to 4.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const PlacedSource &a, const PlacedSource &b) { return a.second < b.second; });
    for (const auto &[clip, at] : placed) {
        // A null clip, or one the document already lists, is skipped so that no source appears
        // twice.
        if (!clip || std::find(m_allSources.begin(), m_allSources.end(), clip) != m_allSources.end())
            continue;
        clip->setProjectContext(m_projectContext);
        clip->setOrbitIndex(index);
        const qsizetype position = std::clamp<qsizetype>(at, 0, qsizetype(m_allSources.size()));
        m_allSources.insert(m_allSources.begin() + position, clip);
        clip->saveParameterWithProjectPath(m_projectPath);
    }
    rebuildLists();
    for (int64_t track = 0; track < int64_t(m_orbits.size()); ++track)
        refreshSummaries(materialsWithOrbitIndex(track));
    resetPlayDuration();
    save();
    return true;
}

// Notes the clips' times and the transitions' positions and durations beside the pointers to them,
// for restoreOrbitState to write back. An unknown index gives a state without a track, which
// restoreOrbitState refuses.
VideoDataManager::OrbitState VideoDataManager::orbitState(int64_t index) const
{
    ensureContentsLoaded();
    OrbitState state;
    if (!orbitAt(index))
        return state;
    state.orbit = m_orbits[size_t(index)];
    for (const auto &clip : materialsWithOrbitIndex(index))
        state.clips.push_back({clip, clip->startTime(), clip->duration(), clip->trimLocation()});
    for (const auto &transition : state.orbit->transitionInfo())
        state.transitions.push_back({transition, transition->materialIndexs(), transition->durations()});
    return state;
}

// Finds the track by its pointer and not by a stored number, so the state still fits after other
// tracks were inserted or removed. It marks the document for saving but does not call save itself.
bool VideoDataManager::restoreOrbitState(const OrbitState &state)
{
    ensureContentsLoaded();
    const auto at = std::find(m_orbits.begin(), m_orbits.end(), state.orbit);
    if (!state.orbit || at == m_orbits.end())
        return false;
    const int64_t index = int64_t(at - m_orbits.begin());
    setNeedSave(true);
    for (const auto &clip : state.clips) {
        // A clip that has since left the document or moved to another track keeps its present
        // times.
        if (!clip.source || clip.source->orbitIndex() != index
            || std::find(m_videoMaterialAry.begin(), m_videoMaterialAry.end(), clip.source) == m_videoMaterialAry.end())
            continue;
        clip.source->setStartTime(clip.startTime);
        clip.source->setDuration(clip.duration);
        clip.source->setTrimLocation(clip.trimLocation);
    }
    // The loop walks a copy, since removing from the list being walked would break the iteration.
    // Transitions added after the state was taken go too, because only the saved ones are appended
    // again.
    for (const auto &transition : TransitionList(state.orbit->transitionInfo()))
        state.orbit->removeTransition(transition);
    for (const auto &saved : state.transitions) {
        if (!saved.transition)
            continue;
        saved.transition->setMaterialIndexs(saved.materialIndexs);
        saved.transition->setDurations(saved.durations);
        state.orbit->appendTransition(saved.transition);
    }
    refreshSummaries(materialsWithOrbitIndex(index));
    resetPlayDuration();
    return true;
}

bool VideoDataManager::hasOrbit(const std::shared_ptr<OrbitProperty> &orbit) const
{
    return orbit && std::find(m_orbits.begin(), m_orbits.end(), orbit) != m_orbits.end();
}

// Accepts only a track of this document. Neither this method nor the two after it calls
// refreshSummaries or resetPlayDuration, so the clips' summaries and the play duration need those
// calls afterwards.
bool VideoDataManager::addTransition(const std::shared_ptr<OrbitProperty> &orbit,
                                     const std::shared_ptr<OrbitTransition> &transition)
{
    ensureContentsLoaded();
    return hasOrbit(orbit) && orbit->addTransition(transition);
}

bool VideoDataManager::restoreTransition(const std::shared_ptr<OrbitProperty> &orbit,
                                         const std::shared_ptr<OrbitTransition> &transition)
{
    ensureContentsLoaded();
    if (!hasOrbit(orbit) || !transition)
        return false;
    orbit->appendTransition(transition);
    return true;
}

// The result tells whether the track belongs to the document, not whether the transition was found
// on it.
bool VideoDataManager::removeTransition(const std::shared_ptr<OrbitProperty> &orbit,
                                        const std::shared_ptr<OrbitTransition> &transition)
{
    ensureContentsLoaded();
    if (!hasOrbit(orbit))
        return false;
    orbit->removeTransition(transition);
    return true;
}

// The place of a clip in this list is the number that a transition's materialIndexs refer to.
// Clips starting at 4, 0 and 2 get places 2, 0 and 1; equal starts keep their order in
// m_videoMaterialAry.
VideoDataManager::SourceList VideoDataManager::materialsWithOrbitIndex(int64_t index) const
{
    ensureContentsLoaded();
    SourceList clips;
    for (const auto &clip : m_videoMaterialAry) {
        if (clip->orbitIndex() == index)
            clips.push_back(clip);
    }
    std::stable_sort(clips.begin(), clips.end(), [](const SourcePtr &a, const SourcePtr &b) {
        return a->startTime() < b->startTime();
    });
    return clips;
}

qsizetype VideoDataManager::positionInOrder(const SourceList &order, const SourcePtr &source) const
{
    const auto it = std::find(order.begin(), order.end(), source);
    return it == order.end() ? -1 : qsizetype(it - order.begin());
}

// Collects the transitions that name the clip's place on its track. A null source, a missing track
// or a clip not on the list gives an empty map.
QVariantMap VideoDataManager::transitionInfoWithSource(const SourcePtr &source) const
{
    ensureContentsLoaded();
    if (!source)
        return {};
    const OrbitProperty *orbit = orbitAt(source->orbitIndex());
    const qsizetype p = positionInOrder(materialsWithOrbitIndex(source->orbitIndex()), source);
    if (!orbit || p < 0)
        return {};

    QVariantMap first;
    QVariantMap tail;
    // When several transitions claim the same side of the clip, the last one in the list wins.
    for (const auto &transition : orbit->transitionInfo()) {
        const auto &indexs = transition->materialIndexs();
        const qsizetype i = indexs.indexOf(p);
        if (i < 0)
            continue;
        switch (transition->location()) {
        case OrbitTransition::Head:
            first = summaryEntry(*transition, transition->durationAtIndex(0));
            break;
        case OrbitTransition::Tail:
            tail = summaryEntry(*transition, transition->durationAtIndex(0));
            break;
        case OrbitTransition::Between:
            // Here i is the clip's place within the pair. For the pair 2 and 3, clip 3 has the
            // transition before it, as "first", and clip 2 after it, as "tail". An overlapping
            // transition gives both its total; otherwise, with durations 0.5 and 0.7, clip 2 gets
            // 0.5 and clip 3 gets 0.7.
            if (i == 1) {
                first = summaryEntry(*transition, transition->isOverlap()
                                                      ? transition->totalDuration()
                                                      : transition->durations().last());
            } else if (i == 0) {
                tail = summaryEntry(*transition, transition->isOverlap()
                                                     ? transition->totalDuration()
                                                     : transition->durationAtIndex(0));
            }
            break;
        default:
            break;
        }
    }
    QVariantMap summary;
    if (!first.isEmpty())
        summary.insert(kFirst, first);
    if (!tail.isEmpty())
        summary.insert(kTail, tail);
    return summary;
}

// Uses the summary cached on the clip and builds it only when that is empty. A filled summary is
// not checked against the track, so a changed transition shows up only after refreshSummaries.
QVariantMap VideoDataManager::summaryOf(const SourcePtr &clip)
{
    QVariantMap summary = clip->transitionInfo();
    if (summary.isEmpty()) {
        summary = transitionInfoWithSource(clip);
        clip->setTransitionInfo(summary);
    }
    return summary;
}

void VideoDataManager::refreshSummaries(const SourceList &order)
{
    for (const auto &clip : order)
        clip->setTransitionInfo(transitionInfoWithSource(clip));
}

// Walks each track in start order and closes up the blends. Clips at 0 and 5, lasting 5 and 4
// seconds, with a 1 second blend between them give 0 and 0 + 5 - 1 = 4. A third clip at 9 without
// a blend keeps its distance of 4 and gets 8.
void VideoDataManager::transitionSourceStartTime()
{
    ensureContentsLoaded();
    for (int64_t track = 0; track < int64_t(m_orbits.size()); ++track) {
        const SourceList order = materialsWithOrbitIndex(track);
        double t = 0.0;
        for (size_t k = 0; k < order.size(); ++k) {
            const SourcePtr &clip = order[k];
            if (k == 0) {
                t = clip->startTime();
            } else {
                const SourcePtr &previous = order[k - 1];
                const QVariantMap first = summaryOf(clip).value(kFirst).toMap();
                if (!first.isEmpty() && isBlendTransition(first.value(kType).toInt()))
                    t = t + previous->duration() - first.value(kDuration).toDouble();
                else
                    t = t + clip->startTime() - previous->startTime();
            }
            clip->setTranstionStartTime(t);
        }
    }
}

// Needs current summaries, because its last step, transitionSourceStartTime, reads the cached
// ones. A visible track ending at 20 with 2 seconds of overlap counts as 18; an annotation ending
// at 19 then makes the duration 19.
void VideoDataManager::resetPlayDuration()
{
    ensureContentsLoaded();
    setNeedSave(true);

    // The latest end of any visible track (its clips' end less the overlap
    // of the transitions between its clips) or of any annotation. An
    // overlapping transition may carry its length in one entry or, in files
    // written elsewhere, split in two: its total is the overlap.
    bool found = false;
    float latest = 0.0f;
    auto consider = [&](float end) {
        if (!found || end > latest) {
            latest = end;
            found = true;
        }
    };
    for (int64_t track = 0; track < int64_t(m_orbits.size()); ++track) {
        const OrbitProperty &orbit = *m_orbits[size_t(track)];
        if (orbit.isInvisible())
            continue;
        float end = 0.0f;
        for (const auto &clip : m_videoMaterialAry) {
            if (clip->orbitIndex() == track)
                end = std::max(end, float(endOf(*clip)));
        }
        // A track with no clips, or none ending after zero, must not take part, or its overlap
        // could be considered as an end below zero.
        if (!(end > 0.0f))
            continue;
        float overlap = 0.0f;
        for (const auto &transition : orbit.transitionInfo()) {
            if (transition->location() == OrbitTransition::Between && transition->isOverlap())
                overlap += float(transition->totalDuration());
        }
        consider(end - overlap);
    }
    // Annotations count with their plain end; no transition overlap is taken off.
    for (const auto &annotation : m_annotationsAry) {
        const float end = float(endOf(*annotation));
        if (end > 0.0f)
            consider(end);
    }
    setPlayDuration(found ? double(latest) : 0.0);
    transitionSourceStartTime();
}
