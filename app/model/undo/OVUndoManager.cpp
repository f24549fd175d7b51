/*
 * Keeps the undo and redo steps of the open project. A backup method captures a value and records
 * a step holding the matching apply method; when the step runs, that method usually takes a new
 * backup first, which becomes the step in the opposite direction, then writes the old value and
 * posts a notice for the views. Steps go through record(), which binds them to their project and
 * marks it modified after they run. Most backups read the present state and so must be called
 * before the change, while some are handed the old value by the caller. Keyframe steps come from
 * SourceUndoManager but share the same stack.
 */
#include "app/model/undo/OVUndoManager.h"

#include "app/model/document/OrbitVariation.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/SourceUndoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/MainThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVariantMap>
#include <QtGui/QFont>

#include <algorithm>
#include <cmath>

namespace {

const QString kValue = QStringLiteral("value");
const QString kOperation = QStringLiteral("operation");
const QString kAdd = QStringLiteral("Add");
const QString kSources = QStringLiteral("sources");
const QString kType = QStringLiteral("type");
const QString kOndo = QStringLiteral("ondo");
// The three colour names serve both as the `type` that selects a colour in textColorWithString()
// and as the action of the notice it posts, so changing one changes what observers receive.
const QString kTextColor = QStringLiteral("textColor");
const QString kFieldColor = QStringLiteral("fieldColor");
const QString kOutlineColor = QStringLiteral("outlineColor");

constexpr int kLevelsOfUndo = 20;
// Relative types of the document's insert: the clip list, the annotation list.
constexpr int32_t kInClipList = 2;
constexpr int32_t kInAnnotationList = 1;
// Relative type of moveAnnotation: a position in the list of all sources.
constexpr int32_t kInAllSources = 0;

// Position of the value in the list, or -1 when it is absent. Sources are compared by pointer, so
// two sources with equal content stay distinct.
template <typename List, typename T> qsizetype indexIn(const List &list, const T &value)
{
    const auto at = std::find(list.begin(), list.end(), value);
    return at == list.end() ? -1 : qsizetype(at - list.begin());
}

QVariant sourceValue(const OVUndoManager::SourcePtr &source)
{
    return QVariant::fromValue(source);
}

// A null source counts as no clip, so callers that branch on this treat it like an annotation.
bool isClip(const OVUndoManager::SourcePtr &source)
{
    return source && source->isTrackClip();
}

// The element after the source in its track's clip order (track clip) or in
// the annotation list; none when it is the last.
OVUndoManager::SourcePtr elementAfter(const VideoDataManager &project, const OVUndoManager::SourcePtr &source)
{
    const VideoDataManager::SourceList list =
        isClip(source) ? project.materialsWithOrbitIndex(source->orbitIndex()) : project.annotationsAry();
    const qsizetype at = indexIn(list, source);
    // In a list A, B, C the element after B is C; for C, 2 + 1 reaches the size 3 and the result
    // is null, as it is for a source not in the list.
    if (at < 0 || at + 1 >= qsizetype(list.size())) return nullptr;
    return list[size_t(at + 1)];
}

// The text of a colour as recorded for undo: "#RRGGBBAA", or the empty
// string for the clear colour (and for no colour).
QString colorText(const QColor &color)
{
    // Only transparent black has an rgba() of 0; a transparent white still keeps its digits.
    if (!color.isValid() || color.rgba() == 0) return {};
    return Model::hexStringWithAlphaColor(color);
}

// Reverses colorText(): the empty string turns into the transparent colour, so a cleared colour
// survives undo and redo.
QColor colorFromText(const QString &text)
{
    if (text.isEmpty()) return QColor(Qt::transparent);
    return Model::colorWithHexString(text);
}

} // namespace

const QString OVUndoManager::kNotification = QStringLiteral("UndoManagerNotification");
const QString OVUndoManager::kSketchUndoNotification = QStringLiteral("sketchUndo");
const QString OVUndoManager::kSketchRedoNotification = QStringLiteral("sketchRedo");
const QString OVUndoManager::kActionKey = QStringLiteral("action");
const QString OVUndoManager::kDataKey = QStringLiteral("data");
const QString OVUndoManager::kMuteAction = QStringLiteral("mute");
const QString OVUndoManager::kOthersKey = QStringLiteral("others");

OVUndoManager &OVUndoManager::defaultManager()
{
    platform::assertMainThread("OVUndoManager::defaultManager");
    // Made on the main thread on first use; it lives as long as the
    // application object (its Qt parent).
    static OVUndoManager *manager = [] {
        auto *made = new OVUndoManager(QCoreApplication::instance());
        OVQuibletManager &store = OVQuibletManager::defaultManager();
        // The steps are dropped before the switch, while the recorder moves to the new project
        // after it.
        connect(&store, &OVQuibletManager::currentVideoWillChange, made, &OVUndoManager::clearVideoDataActions);
        connect(&store, &OVQuibletManager::currentVideoChanged, made,
                [made, &store] { made->recordEditsOf(store.currentVideo()); });
        // A project that is already open will not announce itself by a signal, so it is hooked up
        // here.
        made->recordEditsOf(store.currentVideo());
        return made;
    }();
    return *manager;
}

OVUndoManager::OVUndoManager(QObject *parent)
    : QObject(parent), m_manager(std::make_unique<platform::UndoManager>()),
      m_sourceUndoManager(std::make_unique<SourceUndoManager>())
{
    m_manager->setLevelsOfUndo(kLevelsOfUndo);
    // SourceUndoManager receives a plain pointer to the stack owned here, so the stack must
    // outlive its use there.
    m_sourceUndoManager->setUndoManager(m_manager.get());
    // Keyframe steps belong to their project like every other step.
    m_sourceUndoManager->setStepRecorder(
        [this](const void *target, std::function<void()> step) { record(std::move(step), target); });
    // Values restored by keyframe steps reach the parameter file through the same method that the
    // filter and mute steps use.
    m_sourceUndoManager->setParameterSaver([this](const SourcePtr &source) { saveParameterOf(source); });
}

OVUndoManager::~OVUndoManager()
{
    // Takes this object out of the project, which would otherwise go on holding a pointer to a
    // destroyed recorder.
    recordEditsOf(nullptr);
}

void OVUndoManager::recordEditsOf(const ProjectPtr &project)
{
    // The old project is released only if it still reports to this manager; a recorder set by
    // someone else since then stays in place. The project is held weakly, so recording does not
    // keep a closed one alive. A null `project` just detaches.
    if (const ProjectPtr previous = m_recordedProject.lock(); previous && previous->undoRecorder() == this)
        previous->setUndoRecorder(nullptr);
    m_recordedProject = project;
    if (project) project->setUndoRecorder(this);
}

OVUndoManager::ProjectPtr OVUndoManager::currentProject() const
{
    // While a step runs, its own project takes precedence over the one open in the store. Apply
    // methods must therefore ask here and not the store, or an undo could change the wrong
    // project.
    if (m_stepProject) return m_stepProject;
    return OVQuibletManager::defaultManager().currentVideo();
}

void OVUndoManager::record(std::function<void()> step, const void *target)
{
    // The target groups steps for removal. Those recorded without one belong to this manager, and
    // backupSourceText() relies on that when it clears them but spares the keyframe steps.
    if (!target) target = this;
    const ProjectPtr project = currentProject();
    // With no project there is nothing to bind to or mark modified, so the step is registered as
    // it is.
    if (!project) {
        m_manager->registerUndo(target, std::move(step));
        return;
    }
    // The step changes the project it was recorded for, and nothing once
    // that project is gone.
    const std::weak_ptr<VideoDataManager> owner = project;
    m_manager->registerUndo(target, [this, owner, step = std::move(step)] {
        ProjectPtr stepProject = owner.lock();
        if (!stepProject) return;
        // The swap makes the step's project current and keeps the previous value in the local. A
        // backup taken inside step() thus binds its opposite step to the same project. The second
        // swap restores the previous value and hands the project back to the local, which
        // markModified() then uses.
        std::swap(m_stepProject, stepProject);
        step();
        std::swap(m_stepProject, stepProject);
        // Whatever the step changed, the project now differs from its file:
        // an undone state is saved, and its new version is uploaded.
        stepProject->markModified();
    });
}

void OVUndoManager::postNotice(const QString &action, const QVariant &data, const QVariant &others)
{
    QVariantMap notice{{kActionKey, action}};
    // Invalid values are left out altogether, so a receiver must expect a notice without the data
    // or others key.
    if (data.isValid()) notice.insert(kDataKey, data);
    if (others.isValid()) notice.insert(kOthersKey, others);
    platform::NotificationCenter::defaultCenter().postNotification(kNotification, notice);
}

// ---- Undo and redo ----

void OVUndoManager::undo()
{
    const ProjectPtr project = currentProject();
    // A project with a sync status other than 0 ignores the request, and its steps stay on the
    // stack for later.
    if (project && project->syncStatus() != 0) return;
    if (project) {
        // While a sketch picture is the current source, undo belongs to the sketch: the request is
        // passed on as a notification and the project's stack stays untouched. The cast gives null
        // for no source or another kind, which falls through to the stack.
        const auto *sketch = dynamic_cast<const OVImageSource *>(project->currentSource().get());
        if (sketch && sketch->sourceType() == OVSource::TypePicture && sketch->imageType() == OVImageSource::ImageSketch) {
            platform::NotificationCenter::defaultCenter().postNotification(kSketchUndoNotification,
                                                                           sourceValue(project->currentSource()));
            return;
        }
    }
    if (m_manager->canUndo()) m_manager->undo();
}

// Mirrors undo() with the same two gates, so both directions go to the same receiver for a given
// current source.
void OVUndoManager::redo()
{
    const ProjectPtr project = currentProject();
    if (project && project->syncStatus() != 0) return;
    if (project) {
        const auto *sketch = dynamic_cast<const OVImageSource *>(project->currentSource().get());
        if (sketch && sketch->sourceType() == OVSource::TypePicture && sketch->imageType() == OVImageSource::ImageSketch) {
            platform::NotificationCenter::defaultCenter().postNotification(kSketchRedoNotification,
                                                                           sourceValue(project->currentSource()));
            return;
        }
    }
    if (m_manager->canRedo()) m_manager->redo();
}

void OVUndoManager::clearVideoDataActions()
{
    // Empties the whole stack, keyframe steps included, since it names no target.
    m_manager->removeAllActions();
}

void OVUndoManager::clearSourceAction()
{
    // Removes just the steps registered with the keyframe manager as their target; the others
    // stay.
    m_manager->removeAllActions(m_sourceUndoManager.get());
}

// ---- Sources in the project ----

void OVUndoManager::backupAddSource(const SourcePtr &source)
{
    if (!source) return;
    // Adding needs no captured state, as the source itself is enough to take it out again.
    record([this, source] { removeSourceInUndoManager(source); });
}

void OVUndoManager::removeSourceInUndoManager(const SourcePtr &source)
{
    // Must precede the removal, because the backup looks up the source's index while it is still
    // in the list.
    backupRemoveSource(source);
    if (const ProjectPtr project = currentProject()) project->removeSource(source);
    postNotice(QStringLiteral("removeSource"), sourceValue(source));
}

void OVUndoManager::backupRemoveSource(const SourcePtr &source)
{
    // A second report of the source already remembered as removed is ignored, so one removal
    // reported twice yields one step. The mark lasts until addSource() clears it or another source
    // is removed.
    if (!source || source == m_removeSource) return;
    m_removeSource = source;
    source->setIsShowKeyFrames(false);
    qsizetype index = -1;
    // Clips are counted in the clip list and other sources in the annotation list. addSource()
    // picks the list by the same test, so the index keeps its meaning. It stays -1 when there is
    // no project or the source is not found.
    if (const ProjectPtr project = currentProject())
        index = indexIn(isClip(source) ? project->videoMaterialAry() : project->annotationsAry(), source);
    record([this, source, index] { addSource(source, index); });
}

void OVUndoManager::addSource(const SourcePtr &source, qsizetype index)
{
    if (const ProjectPtr project = currentProject()) {
        // The insert records the removal that redoes this step.
        project->insertSource(source, index, isClip(source) ? kInClipList : kInAnnotationList);
        // The removal deleted the parameter file.
        source->saveParameterWithProjectPath(project->projectPath());
    }
    // Without this, a later removal of the same source would be taken for a repeat and get no undo
    // step.
    m_removeSource.reset();
    // This goes out under the project's own notification for source changes and not through
    // postNotice(), so its observers see the return like another added source.
    const QVariantMap variation{{kOperation, kAdd}, {kSources, QVariantList{sourceValue(source)}}, {kType, kOndo}};
    platform::NotificationCenter::defaultCenter().postNotification(VideoDataManager::kVideoSourcesVariation,
                                                                   variation);
}

void OVUndoManager::backupPositionOfSource(const SourcePtr &source)
{
    if (!source) return;
    // Start and duration travel together. For a source at 2 s lasting 5 s that is then moved to 4
    // s, undo applies (2, 5) and in doing so records (4, 5) for redo.
    const float start = float(source->startTime());
    const float duration = float(source->duration());
    record([this, source, start, duration] { updateSource(source, start, duration); });
}

void OVUndoManager::updateSource(const SourcePtr &source, float startTime, float duration)
{
    backupPositionOfSource(source);
    if (const ProjectPtr project = currentProject()) project->updateStartTime(startTime, duration, source);
    postNotice(QStringLiteral("position"), sourceValue(source));
}

void OVUndoManager::backupLayerOrderOfSource(const SourcePtr &source, int64_t orbit, qsizetype index)
{
    // The caller supplies the old place. For a clip, `index` is its position within the track
    // `orbit`; for an annotation it is the position among all sources.
    if (!source) return;
    record([this, source, orbit, index] { moveSource(source, orbit, index); });
}

void OVUndoManager::moveSource(const SourcePtr &source, int64_t orbit, qsizetype index)
{
    // Read before the move, which may change the track; both the backup and the notice need the
    // old value.
    const int64_t before = source->orbitIndex();
    if (const ProjectPtr project = currentProject()) {
        if (isClip(source)) {
            // The old index has to be looked up before willMoveVideoMaterial() and the move itself
            // touch the list.
            backupLayerOrderOfSource(source, before, indexIn(project->materialsWithOrbitIndex(before), source));
            project->willMoveVideoMaterial(source);
            project->moveVideoMaterialFromSource(source, index, orbit);
        } else {
            backupLayerOrderOfSource(source, before, indexIn(project->allSources(), source));
            // An annotation is placed by index alone; `orbit` plays no part in this branch.
            project->moveAnnotation(source, index, kInAllSources);
        }
    }
    // The others entry holds the old and the new track, so a clip moved from track 1 to track 0 is
    // announced with 1, 0 and views can refresh both.
    postNotice(QStringLiteral("adjustLayer"), sourceValue(source),
               QVariantList{QVariant(qint64(before)), QVariant(qint64(orbit))});
}

void OVUndoManager::backupBladeSource(const SourcePtr &source, double time)
{
    if (!source) return;
    const ProjectPtr project = currentProject();
    // Unlike most backups this one belongs after the cut: the element that follows the source is
    // taken to be the part cut off.
    const SourcePtr part = project ? elementAfter(*project, source) : nullptr;
    record([this, source, time, part] { bladeSource(source, time, part); });
}

// Works in both directions: with a part it joins the two pieces again, without one it cuts at
// `time`.
void OVUndoManager::bladeSource(const SourcePtr &source, double time, const SourcePtr &bladePart)
{
    const ProjectPtr project = currentProject();
    if (!bladePart) {
        // Cut again; the document's cut records the undo.
        if (project) project->bladeSource(source, time);
        postNotice(QStringLiteral("blade"), sourceValue(source));
        return;
    }
    if (project) {
        const double partDuration = bladePart->duration();
        // The removal moves the later clips of the track earlier by the
        // part's duration; the first part takes that time back.
        project->removeSource(bladePart);
        // For a 10 s clip cut at 4 s, the source lasts 4 s and the part 6 s. Removing the part
        // pulls a following clip from 10 s to 4 s; here the source returns to 4 + 6 = 10 s, and
        // the loop below moves that clip back to 10 s.
        source->setDuration(source->duration() + partDuration);
        if (isClip(source)) {
            const VideoDataManager::SourceList order = project->materialsWithOrbitIndex(source->orbitIndex());
            const qsizetype at = indexIn(order, source);
            // Starts behind the source itself; if the source is not in the list, at is -1 and the
            // loop does not run.
            for (qsizetype k = at + 1; at >= 0 && k < qsizetype(order.size()); ++k)
                order[size_t(k)]->setStartTime(order[size_t(k)]->startTime() + partDuration);
        }
        // Comes after the start times and durations are final, since they decide how long the
        // project plays.
        project->resetPlayDuration();
        project->setNeedSave(true);
    }
    // No part is passed, so redo makes a fresh cut at the same time instead of reusing the removed
    // piece.
    record([this, source, time] { bladeSource(source, time, nullptr); });
    postNotice(QStringLiteral("blade"), sourceValue(source));
}

void OVUndoManager::backupHaldSource(const SourcePtr &source, float)
{
    if (!source) return;
    // Start, duration and trim are captured as one step, so a single undo brings back all three.
    const float start = float(source->startTime());
    const float duration = float(source->duration());
    const float trim = float(source->trimLocation());
    record([this, source, start, duration, trim] { bladeHalfSource(source, start, duration, trim); });
}

void OVUndoManager::bladeHalfSource(const SourcePtr &source, float startTime, float duration, float trimLocation)
{
    // Has to come before the trim and the times are written, or redo would capture the restored
    // values.
    backupHaldSource(source, trimLocation);
    source->setTrimLocation(trimLocation);
    if (const ProjectPtr project = currentProject()) project->updateStartTime(startTime, duration, source);
    postNotice(QStringLiteral("halfBlade"), sourceValue(source));
}

void OVUndoManager::backupReplaceSource(const SourcePtr &source, const SourcePtr &newSouce)
{
    if (!source || !newSouce) return;
    // The arguments are swapped: if A was replaced by B, undo runs replaceSource(B, A), which in
    // turn records replaceSource(A, B).
    record([this, source, newSouce] { replaceSource(newSouce, source); });
}

void OVUndoManager::replaceSource(const SourcePtr &source, const SourcePtr &newSource)
{
    backupReplaceSource(source, newSource);
    // The project is not changed here; the notice carries the outgoing source as data and the
    // incoming one as others, for a receiver to act on.
    postNotice(QStringLiteral("replaceSource"), sourceValue(source), sourceValue(newSource));
}

// ---- Keyframes ----

void OVUndoManager::backupKeyFrames(const QVariantList &keyFrames, const SourcePtr &source,
                                    const QString &keyFrameName)
{
    // The resulting steps return through the step recorder set in the constructor, so they are
    // bound to the project like the rest.
    m_sourceUndoManager->keyFrames(QVariantList(keyFrames), source, keyFrameName);
}

// ---- Source properties ----

void OVUndoManager::backupTextSizeWithSource(const SourcePtr &source)
{
    if (!source) return;
    const OVSourceParameter *parameter = source->parameter();
    // The size is in points. It is 0 without a parameter record, and Qt reports -1 for a font
    // sized in pixels; textSize() leaves the font alone for both.
    const double size = parameter ? parameter->textFont().pointSizeF() : 0.0;
    record([this, source, size] { textSize(size, source); });
}

void OVUndoManager::textSize(double size, const SourcePtr &textSource)
{
    backupTextSizeWithSource(textSource);
    // The record is changed here too, so the step works with no text panel
    // open; an open panel refreshes from the notice.
    if (OVSourceParameter *parameter = textSource->parameter(); parameter && size > 0 && std::isfinite(size)) {
        QFont font = parameter->textFont();
        font.setPointSizeF(size);
        parameter->setTextFont(font);
        if (const ProjectPtr project = currentProject()) textSource->saveParameterWithProjectPath(project->projectPath());
    }
    postNotice(QStringLiteral("textSize"), sourceValue(textSource), QVariantMap{{kValue, size}});
}

void OVUndoManager::backupTextColorWithString(const QString &color, const QString &type, const SourcePtr &source)
{
    if (!source) return;
    // `color` is the old colour as the caller recorded it, in the form colorFromText() reads, with
    // the empty string for clear.
    record([this, color, type, source] { textColorWithString(color, type, source); });
}

void OVUndoManager::textColorWithString(const QString &color, const QString &type, const SourcePtr &source)
{
    OVSourceParameter *parameter = source->parameter();
    // Stays empty when there is no parameter record or the type is not one of the three colours.
    QString current;
    if (parameter) {
        if (type == kTextColor) current = colorText(parameter->textColor());
        else if (type == kFieldColor) current = colorText(parameter->fieldColor());
        else if (type == kOutlineColor) current = colorText(parameter->outlineColor());
    }
    // The present colour is recorded before the new one is set, under the same type, so redo
    // reaches the same property.
    backupTextColorWithString(current, type, source);
    // For another type nothing is written or saved, yet the notice below still goes out under that
    // type.
    if (parameter && (type == kTextColor || type == kFieldColor || type == kOutlineColor)) {
        const QColor value = colorFromText(color);
        if (type == kTextColor) parameter->setTextColor(value);
        else if (type == kFieldColor) parameter->setFieldColor(value);
        else parameter->setOutlineColor(value);
        if (const ProjectPtr project = currentProject()) source->saveParameterWithProjectPath(project->projectPath());
    }
    postNotice(type, sourceValue(source), QVariantMap{{kValue, color}});
}

void OVUndoManager::backupTextAnimationedTypeWithSource(const SourcePtr &source)
{
    // The cast also gives null for a null source, so one test covers both a missing source and one
    // that is not text.
    const auto *text = dynamic_cast<const OVTextSource *>(source.get());
    if (!text) return;
    const int32_t type = text->animationTextType();
    record([this, type, source] { textAnimationedType(type, source); });
}

void OVUndoManager::textAnimationedType(int32_t type, const SourcePtr &source)
{
    // Reads the type still in force, so it must stay ahead of the setter.
    backupTextAnimationedTypeWithSource(source);
    if (auto *text = dynamic_cast<OVTextSource *>(source.get())) text->setAnimationTextType(type);
    postNotice(QStringLiteral("animationTextType"), sourceValue(source));
}

void OVUndoManager::backupSoureTagName(const SourcePtr &source)
{
    if (!source) return;
    // Copied by value, so the later rename does not alter the name kept in the step.
    const QString tagName = source->tagName();
    record([this, tagName, source] { resetSourceTageName(tagName, source); });
}

void OVUndoManager::resetSourceTageName(const QString &tagName, const SourcePtr &source)
{
    backupSoureTagName(source);
    source->setTagName(tagName);
    postNotice(QStringLiteral("tagName"), sourceValue(source));
}

void OVUndoManager::backupFilterWithSource(const SourcePtr &source)
{
    // Without a parameter record there is no filter to go back to, so no step is made.
    if (!source || !source->parameter()) return;
    const int32_t filterType = source->parameter()->filterType();
    record([this, filterType, source] { resetFilterType(filterType, source); });
}

void OVUndoManager::saveParameterOf(const SourcePtr &source)
{
    // The clip's parameter file is written by whoever changes it; an undone
    // or redone value is written the same way, so a reopened project keeps it.
    if (const ProjectPtr project = currentProject(); project && source && source->parameter())
        source->saveParameterWithProjectPath(project->projectPath());
}

void OVUndoManager::resetFilterType(int32_t filterType, const SourcePtr &source)
{
    // The backup, the change, the save and the notice follow in this order: the backup needs the
    // old filter, and the file and the views need the new one.
    backupFilterWithSource(source);
    if (OVSourceParameter *parameter = source->parameter()) parameter->setFilterType(filterType);
    saveParameterOf(source);
    postNotice(QStringLiteral("filter"), sourceValue(source));
}

void OVUndoManager::backupVideoClipSpeedWithVideoSource(const SourcePtr &clip)
{
    const auto *video = dynamic_cast<const OVVideoSource *>(clip.get());
    if (!video) return;
    // Speed and direction form one step, so one undo returns both.
    const float speed = float(video->speed());
    const bool isRewind = video->isRewind();
    record([this, clip, speed, isRewind] { resetVideoClip(clip, speed, isRewind); });
}

void OVUndoManager::resetVideoClip(const SourcePtr &clip, float speed, bool isRewind)
{
    backupVideoClipSpeedWithVideoSource(clip);
    // Only the direction is written here; the speed travels in the others entry of the notice.
    if (auto *video = dynamic_cast<OVVideoSource *>(clip.get())) video->setIsRewind(isRewind);
    postNotice(QStringLiteral("speed"), sourceValue(clip), QVariant(speed));
}

void OVUndoManager::backupVideoClipCropWithVideoSource(const SourcePtr &clip)
{
    if (!clip) return;
    // A crop rectangle is kept with the type it was made for, so undo does not mix an old
    // rectangle with a newer type.
    const QRectF rect = clip->cropRect();
    const int32_t type = clip->cropType();
    record([this, clip, rect, type] { resetVideoClipCrop(clip, rect, type); });
}

void OVUndoManager::resetVideoClipCrop(const SourcePtr &clip, const QRectF &rect, int32_t type)
{
    backupVideoClipCropWithVideoSource(clip);
    clip->setCropType(type);
    clip->setCropRect(rect);
    postNotice(QStringLiteral("crop"), sourceValue(clip));
}

void OVUndoManager::backupSourceMuteWithSource(const SourcePtr &source)
{
    if (!source || !source->parameter()) return;
    const bool isMute = source->parameter()->isMute();
    record([this, isMute, source] { resetMute(isMute, source); });
}

void OVUndoManager::resetMute(bool isMute, const SourcePtr &source)
{
    // Records the present mute state first; saveParameterOf() then writes the restored one to the
    // file.
    backupSourceMuteWithSource(source);
    if (OVSourceParameter *parameter = source->parameter()) parameter->setIsMute(isMute);
    saveParameterOf(source);
    postNotice(kMuteAction, sourceValue(source));
}

void OVUndoManager::backupSourceText(const SourcePtr &textSource)
{
    auto text = std::dynamic_pointer_cast<OVTextSource>(textSource);
    if (!text) return;
    // Text edits of another text source start afresh: only the keyframe
    // steps are kept.
    if (m_textSource && m_textSource != text) m_manager->removeAllActions(this);
    // Remembered so that the next call can tell further typing in this source from a switch to
    // another one.
    m_textSource = text;
    // This is the text before the edit, so the call must come ahead of the change.
    const QString current = text->text();
    record([this, textSource, current] { resetSourceText(textSource, current); });
}

void OVUndoManager::resetSourceText(const SourcePtr &textSource, const QString &text)
{
    // Text steps of other sources were dropped at the switch, so the source here is the remembered
    // one and this backup does not clear the stack in the middle of an undo.
    backupSourceText(textSource);
    if (auto *source = dynamic_cast<OVTextSource *>(textSource.get())) source->setText(text);
    postNotice(QStringLiteral("text"), sourceValue(textSource));
}

// ---- Tracks and transitions ----

void OVUndoManager::backupOrbit(const OrbitPtr &orbit, bool isInVisible)
{
    if (!orbit) return;
    // `isInVisible` is the state to return to; the caller passes it because the track may already
    // have changed.
    record([this, orbit, isInVisible] { setOrbitProperty(orbit, isInVisible); });
}

void OVUndoManager::setOrbitProperty(const OrbitPtr &orbit, bool isInvisible)
{
    // Here the track has not changed yet, so its own state is the one to record.
    backupOrbit(orbit, orbit->isInvisible());
    orbit->setIsInvisible(isInvisible);
    postNotice(QStringLiteral("orbitInvisible"), QVariant::fromValue(orbit));
}

void OVUndoManager::backupRemoveOrbit(int64_t index)
{
    const ProjectPtr project = currentProject();
    // An index outside the track list records nothing; this also keeps the access below within
    // bounds.
    if (!project || index < 0 || index >= int64_t(project->orbits().size())) return;
    const OrbitPtr orbit = project->orbits()[size_t(index)];
    std::vector<VideoDataManager::PlacedSource> clips;
    // Clips are stored with their place among all sources, so their layer order can be rebuilt. If
    // the list is A, T, B and the track holds A and B, the pairs are (A, 0) and (B, 2).
    for (const SourcePtr &clip : project->materialsWithOrbitIndex(index))
        clips.emplace_back(clip, indexIn(project->allSources(), clip));
    // Noted now, because the number of tracks after the removal no longer tells whether this was
    // the only one.
    const bool only = project->orbits().size() == 1;
    record([this, index, orbit, clips, only] { restoreOrbit(index, orbit, clips, only); });
}

void OVUndoManager::restoreOrbit(int64_t index, const OrbitPtr &orbit,
                                 const std::vector<VideoDataManager::PlacedSource> &clips, bool replacesOnlyTrack)
{
    // The index suffices for redo, since removeOrbit() captures the track and its clips afresh.
    record([this, index] { removeOrbit(index); });
    if (const ProjectPtr project = currentProject()) project->restoreOrbit(index, orbit, clips, replacesOnlyTrack);
    OrbitVariation::post(OrbitVariation::kAdd, index);
}

void OVUndoManager::removeOrbit(int64_t index)
{
    // Must run while the track still exists: the backup reads the track and the positions of its
    // clips.
    backupRemoveOrbit(index);
    if (const ProjectPtr project = currentProject()) project->removeOrbitWithIndex(index);
    OrbitVariation::post(OrbitVariation::kDelete, index);
}

void OVUndoManager::backupOrbitState(const SourcePtr &clip, const QString &action)
{
    const ProjectPtr project = currentProject();
    if (!project || !clip) return;
    // Takes the state of the clip's whole track, for edits that reach beyond the one clip.
    // `action` is kept along with it, so undo and redo post the notice that fits the edit.
    const VideoDataManager::OrbitState state = project->orbitState(clip->orbitIndex());
    if (!state.orbit) return;
    record([this, state, clip, action] { restoreOrbitState(state, clip, action); });
}

void OVUndoManager::restoreOrbitState(const VideoDataManager::OrbitState &state, const SourcePtr &clip,
                                      const QString &action)
{
    // Captures the track as it is now, found through the clip's present track index, before the
    // older state replaces it.
    backupOrbitState(clip, action);
    if (const ProjectPtr project = currentProject()) project->restoreOrbitState(state);
    postNotice(action, sourceValue(clip));
}

void OVUndoManager::backupAddTransition(const TransitionPtr &transition, const OrbitPtr &orbit)
{
    if (!transition || !orbit) return;
    // The transition object itself is held by the step, so undo and redo pass the same object back
    // and forth.
    record([this, transition, orbit] { removeTransition(transition, orbit); });
}

void OVUndoManager::removeTransition(const TransitionPtr &transition, const OrbitPtr &orbit)
{
    backupRemoveTransition(transition, orbit);
    if (const ProjectPtr project = currentProject()) project->removeTransition(orbit, transition);
    // The empty data value is dropped by postNotice(), so receivers get the action alone and must
    // look up the transitions themselves.
    postNotice(QStringLiteral("transition"), {});
}

void OVUndoManager::backupRemoveTransition(const TransitionPtr &transition, const OrbitPtr &orbit)
{
    if (!transition || !orbit) return;
    // The counterpart of backupAddTransition(): the two apply methods record each other, which is
    // how undo and redo alternate.
    record([this, transition, orbit] { addTransition(transition, orbit); });
}

void OVUndoManager::addTransition(const TransitionPtr &transition, const OrbitPtr &orbit)
{
    backupAddTransition(transition, orbit);
    if (const ProjectPtr project = currentProject()) project->restoreTransition(orbit, transition);
    postNotice(QStringLiteral("transition"), {});
}

void OVUndoManager::backupOrbitTransition(const TransitionPtr &transition, const QList<double> &durations)
{
    if (!transition) return;
    const QList<double> copy = durations;
    // The caller passes the durations to go back to; the step keeps its own list, so later edits
    // do not reach it.
    record([this, transition, copy] { resetOrbitTransition(transition, copy); });
}

void OVUndoManager::resetOrbitTransition(const TransitionPtr &transition, const QList<double> &durations)
{
    // A separate list of the present durations is taken before setDurations() replaces them.
    backupOrbitTransition(transition, QList<double>(transition->durations()));
    transition->setDurations(durations);
    postNotice(QStringLiteral("transition"), {});
}

// ---- Project settings ----

void OVUndoManager::backupProjectSize(const ProjectPtr &project)
{
    if (!project) return;
    const QSizeF size = project->videoSize();
    // The settings steps act on the project they were given and do not look it up through
    // currentProject().
    record([this, project, size] { resetProjectSize(project, size); });
}

void OVUndoManager::resetProjectSize(const ProjectPtr &project, const QSizeF &size)
{
    // Records the size in force before it is overwritten; going from 1920x1080 to 1080x1080, undo
    // restores the first and leaves the second for redo.
    backupProjectSize(project);
    project->setVideoSize(size);
    postNotice(QStringLiteral("projectSize"), QVariant::fromValue(project));
}

void OVUndoManager::backupProjectColor(const ProjectPtr &project)
{
    if (!project) return;
    // Kept as a QColor, so no conversion to text is involved as there is for the text colours.
    const QColor color = project->backgroundColor();
    record([this, project, color] { resetProjectColor(project, color); });
}

void OVUndoManager::resetProjectColor(const ProjectPtr &project, const QColor &color)
{
    // Comes first for the same reason as in the other settings: after the setter the old colour is
    // gone.
    backupProjectColor(project);
    project->setBackgroundColor(color);
    postNotice(QStringLiteral("projectColor"), QVariant::fromValue(project));
}

void OVUndoManager::backupProjectFPS(const ProjectPtr &project)
{
    if (!project) return;
    // Held as a whole number of the type that setFrameRate() is given back, so no rounding takes
    // place in between.
    const int64_t fps = project->frameRate();
    record([this, project, fps] { resetProjectFPS(project, fps); });
}

void OVUndoManager::resetProjectFPS(const ProjectPtr &project, int64_t fps)
{
    // Keeps the present rate for the opposite step; the notice goes out last, so receivers that
    // read the project find the restored rate.
    backupProjectFPS(project);
    project->setFrameRate(fps);
    postNotice(QStringLiteral("projectFPS"), QVariant::fromValue(project));
}
