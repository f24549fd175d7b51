// The project document's edits that split, remove or replace a source.

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/document/VideoDataUndoRecorder.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

// A reference, not a copy: kVariationAdd is defined further down in this file, so a copy made here
// would be taken before that string is constructed. The reference is bound at start-up and read
// only when an edit posts its notification.
const QString &kAdd = VideoDataManager::kVariationAdd;
const QString kTime = QStringLiteral("time");

// The first three values are compared with sourceType(), the fourth with imageType() of a picture
// source, so equal numbers in the two groups do not clash.
constexpr int kVideoType = 1;
constexpr int kPictureType = 2;
constexpr int kAudioType = 3;
constexpr int kSketch = 1;

// Position of the first equal entry, or -1. Sources are held by pointer, so two sources with the
// same content still count as different entries.
template<typename List, typename T>
qsizetype indexIn(const List &list, const T &value)
{
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : qsizetype(it - list.begin());
}

// A missing anchor makes the value go to the end instead of being dropped.
template<typename List, typename T>
void insertAfter(List &list, const T &anchor, const T &value)
{
    const qsizetype at = indexIn(list, anchor);
    if (at < 0)
        list.push_back(value);
    else
        list.insert(list.begin() + at + 1, value);
}

// Takes out every equal entry and closes the gaps; a value that is not in the list leaves it
// unchanged.
template<typename List, typename T>
void eraseValue(List &list, const T &value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Strictly above: a transition that touches the position itself fails the test. One without
// positions passes, which is harmless because shifting an empty list changes nothing.
bool allPositionsAbove(const OrbitTransition &transition, int64_t position)
{
    const auto &indexs = transition.materialIndexs();
    return std::all_of(indexs.begin(), indexs.end(), [&](int64_t i) { return i > position; });
}

// Works on a copy of the positions and writes it back in one call, so a pair is never stored with
// only one side moved.
void shiftPositions(OrbitTransition &transition, int64_t by)
{
    QList<int64_t> indexs = transition.materialIndexs();
    for (int64_t &index : indexs)
        index += by;
    transition.setMaterialIndexs(indexs);
}

// Re-indexes and shortens the transitions of a track whose clip at position
// p was cut into a first part of length x and a second part of length rest.
void splitTransitions(OrbitProperty &orbit, int64_t p, double x, double rest)
{
    // After the cut the first part keeps position p and the second takes p + 1. With p = 2, a head
    // transition stays at 2, a tail moves to 3, the pair (1, 2) stays, (2, 3) becomes (3, 4) and
    // (4, 5) becomes (5, 6). Transitions wholly before p match no branch. The positions are
    // numbers, not pointers to clips, so skipping this step would attach them to the wrong clips.
    for (const auto &transition : orbit.transitionInfo()) {
        const auto &indexs = transition->materialIndexs();
        const int32_t location = transition->location();
        const bool single = indexs.size() == 1 && indexs.at(0) == p;
        const bool pair = indexs.size() == 2 && location == OrbitTransition::Between;
        if (single && location == OrbitTransition::Head) {
            if (transition->durationAtIndex(0) > x)
                transition->setDuration(x, 0);
        } else if (single && location == OrbitTransition::Tail) {
            // The tail belongs to the end of the clip, which is now the second part, so its limit
            // is rest and not x.
            if (transition->durationAtIndex(0) > rest)
                transition->setDuration(rest, 0);
            transition->setMaterialIndexs({p + 1});
        } else if (pair && indexs.at(0) == p - 1 && indexs.at(1) == p) {
            // Only the side lying in the cut clip is checked. For an overlapping transition the
            // new value is twice the shorter side: with x = 0.4 and a first side of 0.5 it is 0.8.
            // Otherwise just the second side is cut down to x.
            if (transition->durations().last() > x) {
                if (transition->isOverlap())
                    transition->setDuration(2.0 * std::min(x, transition->durationAtIndex(0)), 0);
                else
                    transition->setDuration(x, 1);
            }
        } else if (pair && indexs.at(0) == p && indexs.at(1) == p + 1) {
            // The mirror case: this transition starts from the second part, so the first side must
            // fit into rest, and both positions move up by one.
            if (transition->durationAtIndex(0) > rest) {
                if (transition->isOverlap())
                    transition->setDuration(2.0 * std::min(rest, transition->durations().last()), 0);
                else
                    transition->setDuration(rest, 0);
            }
            transition->setMaterialIndexs({p + 1, p + 2});
        } else if (allPositionsAbove(*transition, p)) {
            shiftPositions(*transition, 1);
        }
    }
}

} // namespace

const QString VideoDataManager::kVideoSourcesVariation = QStringLiteral("VideoSourcesVariation");
const QString VideoDataManager::kVariationOperationKey = QStringLiteral("operation");
const QString VideoDataManager::kVariationSourcesKey = QStringLiteral("sources");
const QString VideoDataManager::kVariationAdd = QStringLiteral("Add");

// Observers receive the operation name and the affected sources under the two variation keys.
// bladeSource announces the new second part this way.
void VideoDataManager::postSourcesVariation(const QString &operation, const QVariantList &sources)
{
    platform::NotificationCenter::defaultCenter().postNotification(
        kVideoSourcesVariation, QVariantMap{{kVariationOperationKey, operation}, {kVariationSourcesKey, sources}});
}
const QString VideoDataManager::kVariationDelete = QStringLiteral("Delete");

// Cuts at an offset counted from the source's own start, not from the start of the timeline. The
// passed source stays as the first part and the returned copy is the rest: a clip at 5 s lasting
// 10 s, cut at 4, becomes 5 to 9 and 9 to 15. The offset must lie strictly inside the duration, so
// neither part is empty; the negated comparisons also turn away NaN. A refused cut returns null
// and leaves the source as it was.
VideoDataManager::SourcePtr VideoDataManager::bladeSource(const SourcePtr &source, double time)
{
    ensureContentsLoaded();
    if (!source || indexIn(m_allSources, source) < 0 || !(time > 0.0) || !(time < source->duration()))
        return nullptr;
    const bool clip = source && source->isTrackClip();
    // The order is read before the second part joins the lists, so p is the position in the uncut
    // track that splitTransitions expects.
    const SourceList before = clip ? materialsWithOrbitIndex(source->orbitIndex()) : SourceList{};
    const qsizetype p = positionInOrder(before, source);

    SourcePtr second = source->copy();
    if (source->sourceType() == kVideoType) {
        // The timeline offset becomes media time at the clip's speed.
        const auto *video = dynamic_cast<const OVVideoSource *>(source.get());
        const double speed = video ? video->speed() : 1.0;
        // At speed 2 with a trim of 1 s, a cut 4 s into the clip starts the second part at media
        // time 1 + 4 * 2 = 9 s.
        second->setTrimLocation(source->trimLocation() + time * speed);
    } else if (source->sourceType() == kAudioType) {
        // Media time continues across the cut (a sound has no speed).
        second->setTrimLocation(source->trimLocation() + time);
    }
    if (second->parameter())
        second->parameter()->clearKeyFrames();
    second->setStartTime(source->startTime() + time);
    // Must come before the source is shortened; afterwards source->duration() would already equal
    // time and the second part would get length 0.
    second->setDuration(source->duration() - time);
    source->setDuration(time);

    // The full list and the list of the source's kind are both updated by hand, as no rebuild
    // follows here. Each puts the second part directly behind the first.
    insertAfter(m_allSources, source, second);
    if (clip) {
        insertAfter(m_videoMaterialAry, source, second);
        if (OrbitProperty *orbit = orbitAt(source->orbitIndex()); orbit && p >= 0) {
            splitTransitions(*orbit, p, time, second->duration());
            // Read again because the track now holds one clip more. Summaries are refreshed from
            // the first part onwards; the bound on p keeps the start iterator inside the list.
            const SourceList order = materialsWithOrbitIndex(source->orbitIndex());
            refreshSummaries(SourceList(order.begin() + std::min<qsizetype>(p, qsizetype(order.size())), order.end()));
        }
    } else {
        insertAfter(m_annotationsAry, source, second);
    }

    postSourcesVariation(kAdd, {QVariant::fromValue(second)});
    resetPlayDuration();
    if (VideoDataUndoRecorder *recorder = undoRecorder())
        recorder->backupBladeSource(source, time);
    return second;
}

// What a source leaving the document lets go of: the selection, its
// thumbnail work, a sketch's picture and its parameter file.
void VideoDataManager::releaseSourceFiles(const SourcePtr &source)
{
    if (m_currentSource == source)
        setCurrentSource(nullptr);
    if (source->sourceType() == kVideoType) {
        if (auto *video = dynamic_cast<OVVideoSource *>(source.get())) {
            video->cancelGenerationThumbnailImage();
            video->setThumbnailsArray({});
        }
    } else if (source->sourceType() == kPictureType) {
        const auto *image = dynamic_cast<const OVImageSource *>(source.get());
        // Only a sketch's png is deleted. The files of other pictures and of videos stay on disk.
        if (image && image->imageType() == kSketch
            && QFileInfo(source->filePath()).suffix() == QLatin1String("png"))
            deleteFileInsideProject(source->filePath());
    }
    // The stored name is relative to the project folder. An empty name would resolve to the folder
    // itself, so it is skipped.
    const QString parameterName = source->parameterSaveName();
    if (!parameterName.isEmpty())
        deleteFileInsideProject(QDir(m_projectPath).filePath(parameterName));
}

// Returns false for a null or unknown source, otherwise the result of the final save. On a track
// the gap is closed and the transitions are re-indexed; removing an annotation moves nothing else.
bool VideoDataManager::removeSource(const SourcePtr &source)
{
    ensureContentsLoaded();
    // A background save may be writing the sketch's picture.
    waitForSave();
    if (!source || indexIn(m_allSources, source) < 0)
        return false;
    setNeedSave(true);
    releaseSourceFiles(source);

    eraseValue(m_allSources, source);
    if (source && source->isTrackClip() && indexIn(m_videoMaterialAry, source) >= 0) {
        // The clip is still in m_videoMaterialAry here, so v is its position before the removal.
        // It is erased from that list only after transitions and start times have been adjusted.
        const SourceList order = materialsWithOrbitIndex(source->orbitIndex());
        const qsizetype v = positionInOrder(order, source);
        if (OrbitProperty *orbit = orbitAt(source->orbitIndex())) {
            // The loop runs over its own list because removeTransition changes the one held by the
            // track.
            const TransitionList transitions = orbit->transitionInfo();
            for (const auto &transition : transitions) {
                // A transition that touches the clip goes with it, even if its other side remains.
                // With v = 1, the pairs (0, 1) and (1, 2) are removed and (2, 3) becomes (1, 2).
                if (transition->materialIndexs().contains(v))
                    orbit->removeTransition(transition);
                else if (allPositionsAbove(*transition, v))
                    shiftPositions(*transition, -1);
            }
        }
        // Later clips move forward by the removed length: without a 3 s clip, one that started at
        // 8 starts at 5.
        for (size_t k = size_t(v) + 1; k < order.size(); ++k)
            order[k]->setStartTime(order[k]->startTime() - source->duration());
        eraseValue(m_videoMaterialAry, source);
        refreshSummaries(materialsWithOrbitIndex(source->orbitIndex()));
    } else {
        eraseValue(m_annotationsAry, source);
        eraseValue(m_videoMaterialAry, source);
    }

    resetPlayDuration();
    return save();
}

void VideoDataManager::deleteFileInsideProject(const QString &path) const
{
    // Paths come from stored data: only files inside the project folder go.
    const QFileInfo file(path);
    // Canonical paths have links and ".." resolved, so a stored path cannot lead out of the folder
    // through either. They are empty when the path does not exist, which ends the method below.
    const QString folder = QFileInfo(m_projectPath).canonicalFilePath();
    const QString target = file.canonicalFilePath();
    if (folder.isEmpty() || target.isEmpty() || !file.isFile())
        return;
    // The added slash makes the match end at a folder boundary; without it "/work/film2/a.png"
    // would count as inside "/work/film".
    if (!target.startsWith(folder + QLatin1Char('/')))
        return;
    QFile::remove(target);
}

// Puts the new source into the old one's slot in each list that holds it. Track positions
// therefore stay the same and transitions need no re-indexing; only start times of later clips can
// change. The old source is left unmodified and its files are not deleted.
bool VideoDataManager::replaceOriginalSource(const SourcePtr &oldSource, const SourcePtr &newSource)
{
    ensureContentsLoaded();
    const qsizetype at = indexIn(m_allSources, oldSource);
    if (!newSource || at < 0 || oldSource == newSource)
        return false;
    newSource->setProjectContext(m_projectContext);
    m_allSources[size_t(at)] = newSource;

    const qsizetype clipAt = indexIn(m_videoMaterialAry, oldSource);
    if (clipAt >= 0) {
        m_videoMaterialAry[size_t(clipAt)] = newSource;
        // A copy, so later edits of the new source's parameter do not reach the old source.
        newSource->setParameter(oldSource->parameter() ? oldSource->parameter()->copy() : nullptr);
        newSource->setStartTime(oldSource->startTime());
        newSource->setOrbitIndex(oldSource->orbitIndex());
        // A picture fills exactly the old length, so the clips behind it keep their times. Other
        // kinds keep their own length and cause a shift below.
        if (newSource->sourceType() == kPictureType)
            newSource->setDuration(oldSource->duration());
        if (auto *video = dynamic_cast<OVVideoSource *>(newSource.get())) {
            const auto *oldVideo = dynamic_cast<const OVVideoSource *>(oldSource.get());
            const double speed = oldVideo ? double(float(oldVideo->speed())) : 1.0;
            video->setSpeed(speed);
            // The media length becomes track length: 10 s at the old clip's speed of 2 takes 5 s.
            // A speed of zero would divide by zero and is left out.
            if (speed > 0.0)
                video->setDuration(video->duration() / speed);
        }
    }
    const qsizetype annotationAt = indexIn(m_annotationsAry, oldSource);
    if (annotationAt >= 0)
        m_annotationsAry[size_t(annotationAt)] = newSource;

    if (clipAt >= 0) {
        // Computed only once the new duration is final. Going from 5 s to 3 s gives -2, which
        // pulls the later clips forward.
        const double shift = double(float(newSource->duration() - oldSource->duration()));
        const SourceList order = materialsWithOrbitIndex(newSource->orbitIndex());
        const qsizetype p = positionInOrder(order, newSource);
        for (size_t k = size_t(p) + 1; p >= 0 && k < order.size(); ++k)
            order[k]->setStartTime(order[k]->startTime() + shift);
    }
    addToLibrary(newSource->filePath());
    resetPlayDuration();
    return true;
}

// Cuts the key frames down to a window and counts their times from its start. With location 2 and
// length 3, times 1, 2, 4, 5 and 6 become 0, 2 and 3: both borders are kept. Sounds and sources
// without a parameter are skipped.
void VideoDataManager::keyFramesWithSource(const SourcePtr &source, int64_t location, int64_t length)
{
    ensureContentsLoaded();
    if (!source || source->sourceType() == kAudioType || !source->parameter())
        return;
    const float first = float(location);
    const float end = float(location + length);
    auto trim = [&](QVariantList &keyFrames) {
        QVariantList kept;
        for (const QVariant &entry : std::as_const(keyFrames)) {
            QVariantMap keyFrame = entry.toMap();
            const float t = keyFrame.value(kTime).toFloat();
            if (t < first || t > end)
                continue;
            // For a window starting at 0 the entry is kept exactly as stored, without passing its
            // time through float.
            if (location != 0)
                keyFrame.insert(kTime, double(t - first));
            kept.append(keyFrame);
        }
        keyFrames = kept;
    };
    // The arrays are changed in place through references and each is trimmed on its own, so one of
    // them may end up empty while others keep entries.
    OVSourceParameter &parameter = *source->parameter();
    trim(parameter.anchorPointArray());
    trim(parameter.positionArray());
    trim(parameter.scaleArray());
    trim(parameter.rotateArray());
    trim(parameter.opacityAry());
}
