#pragma once
// The undo history of project edits.
//
// An editing view calls the matching record operation ("backup...") before
// it changes the model; the record operation registers the apply step that
// undoes the edit, with the values it needs. When the step runs it first
// records its own inverse (so undo and redo alternate), then changes the
// model and posts "UndoManagerNotification" with the notice record
// {"action", "data", "others"}. Views refresh from that notice. Undoing a
// removal posts "VideoSourcesVariation" instead.
//
// All steps registered while one user event is handled form one group; the
// history keeps 20 groups. The steps keep their sources, tracks and
// transitions alive (shared_ptr). A step belongs to the project that was
// open when it was recorded (`currentVideo` of the project store) and
// changes that project and marks it modified (it needs a save and has a
// new modified version), whatever kind of step it is; it holds the project
// weakly, so a step of a project that is gone does nothing.
//
// `defaultManager()` makes the shared instance on first use: it gives
// itself as undo recorder to the open project (and to each project the
// store opens later, taking itself back from the one left), and drops the
// history whenever the store is about to open another project. Main thread
// only.

#include "app/model/document/OrbitProperty.h"
#include "app/model/document/OrbitTransition.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/document/VideoDataUndoRecorder.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtGui/QColor>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class OVSource;
class OVTextSource;
class OVVideoSource;
class SourceUndoManager;

namespace platform {
class UndoManager;
}

class OVUndoManager : public QObject, public VideoDataUndoRecorder {
    Q_OBJECT

public:
    using SourcePtr = std::shared_ptr<OVSource>;
    using ProjectPtr = std::shared_ptr<VideoDataManager>;
    using OrbitPtr = std::shared_ptr<OrbitProperty>;
    using TransitionPtr = std::shared_ptr<OrbitTransition>;

    static OVUndoManager &defaultManager();

    explicit OVUndoManager(QObject *parent = nullptr);
    ~OVUndoManager() override;

    platform::UndoManager *manager() const { return m_manager.get(); }
    SourceUndoManager *sourceUndoManager() const { return m_sourceUndoManager.get(); }
    SourcePtr removeSource() const { return m_removeSource; }
    std::shared_ptr<OVTextSource> textSource() const { return m_textSource; }

    // Undo (redo) one group of the open project's history. Nothing happens
    // while the project is being uploaded or downloaded; while a sketch is
    // the current source, "sketchUndo" ("sketchRedo") is posted with it
    // instead and the history is left alone.
    void undo();
    void redo();
    // Drops the whole history.
    void clearVideoDataActions();
    // Drops every keyframe step.
    void clearSourceAction();

    // Posts "UndoManagerNotification" with {"action", "data", "others"};
    // an invalid data or others leaves its key out.
    static void postNotice(const QString &action, const QVariant &data, const QVariant &others = {});

    // The names this manager posts and the keys of its notice record.
    static const QString kNotification;            // "UndoManagerNotification"
    static const QString kSketchUndoNotification;  // "sketchUndo", with the sketch source
    static const QString kSketchRedoNotification;  // "sketchRedo", with the sketch source
    static const QString kActionKey;               // "action"
    static const QString kDataKey;                 // "data"
    static const QString kMuteAction;              // "mute": a source's mute flag was put back
    static const QString kOthersKey;               // "others"

    // ---- Sources in the project ----
    void backupAddSource(const SourcePtr &source) override;
    void removeSourceInUndoManager(const SourcePtr &source);
    // Recording the removal of the source whose removal was recorded last
    // does nothing.
    void backupRemoveSource(const SourcePtr &source);
    void addSource(const SourcePtr &source, qsizetype index);
    void backupPositionOfSource(const SourcePtr &source);
    void updateSource(const SourcePtr &source, float startTime, float duration);
    void backupLayerOrderOfSource(const SourcePtr &source, int64_t orbit, qsizetype index);
    void moveSource(const SourcePtr &source, int64_t orbit, qsizetype index);
    void backupBladeSource(const SourcePtr &source, double time) override;
    // With a second part the cut is undone; without one it is made again.
    void bladeSource(const SourcePtr &source, double time, const SourcePtr &bladePart);
    void backupHaldSource(const SourcePtr &source, float trimLocation);
    void bladeHalfSource(const SourcePtr &source, float startTime, float duration, float trimLocation);
    void backupReplaceSource(const SourcePtr &source, const SourcePtr &newSouce);
    // Posts only: the clip list puts `newSource` in the place of `source`.
    void replaceSource(const SourcePtr &source, const SourcePtr &newSource);

    // ---- Keyframes (steps of sourceUndoManager) ----
    void backupKeyFrames(const QVariantList &keyFrames, const SourcePtr &source, const QString &keyFrameName);

    // ---- Source properties ----
    void backupTextSizeWithSource(const SourcePtr &source);
    void textSize(double size, const SourcePtr &textSource);
    // `type` is "textColor", "fieldColor" or "outlineColor"; colours are
    // kept as "#RRGGBBAA", the clear colour as the empty string.
    void backupTextColorWithString(const QString &color, const QString &type, const SourcePtr &source);
    void textColorWithString(const QString &color, const QString &type, const SourcePtr &source);
    void backupTextAnimationedTypeWithSource(const SourcePtr &source);
    void textAnimationedType(int32_t type, const SourcePtr &source);
    void backupSoureTagName(const SourcePtr &source);
    void resetSourceTageName(const QString &tagName, const SourcePtr &source);
    void backupFilterWithSource(const SourcePtr &source);
    void resetFilterType(int32_t filterType, const SourcePtr &source);
    void backupVideoClipSpeedWithVideoSource(const SourcePtr &clip);
    // Sets the reversal; the workspace applies the speed from the notice.
    void resetVideoClip(const SourcePtr &clip, float speed, bool isRewind);
    void backupVideoClipCropWithVideoSource(const SourcePtr &clip);
    void resetVideoClipCrop(const SourcePtr &clip, const QRectF &rect, int32_t type);
    void backupSourceMuteWithSource(const SourcePtr &source);
    void resetMute(bool isMute, const SourcePtr &source);
    // Recording for a text source other than the last one drops every step
    // except the keyframe steps.
    void backupSourceText(const SourcePtr &textSource);
    void resetSourceText(const SourcePtr &textSource, const QString &text);

    // ---- Tracks and transitions ----
    void backupOrbit(const OrbitPtr &orbit, bool isInVisible);
    void setOrbitProperty(const OrbitPtr &orbit, bool isInvisible);
    // Records the deletion of the track at `index` of the open project, to
    // be made next (removeOrbitWithIndex). Undone, the track returns at its
    // index with its hidden flag, transitions and clips and "OrbitVariation"
    // {"add", index} is posted; redone, it goes again with {"delete", index}.
    void backupRemoveOrbit(int64_t index);
    void restoreOrbit(int64_t index, const OrbitPtr &orbit, const std::vector<VideoDataManager::PlacedSource> &clips,
                      bool replacesOnlyTrack);
    void removeOrbit(int64_t index);
    // Records, at the press of a clip move or trim, the state of the clip's
    // track (every clip's start, length and trim; the transitions and their
    // lengths). Undone, the track returns to it and `action` ("position"
    // for a move, "halfBlade" for a trim) is posted with the clip.
    void backupOrbitState(const SourcePtr &clip, const QString &action);
    void restoreOrbitState(const VideoDataManager::OrbitState &state, const SourcePtr &clip, const QString &action);
    // The transition lists are those of the track `orbit`.
    void backupAddTransition(const TransitionPtr &transition, const OrbitPtr &orbit);
    void removeTransition(const TransitionPtr &transition, const OrbitPtr &orbit);
    void backupRemoveTransition(const TransitionPtr &transition, const OrbitPtr &orbit);
    void addTransition(const TransitionPtr &transition, const OrbitPtr &orbit);
    void backupOrbitTransition(const TransitionPtr &transition, const QList<double> &durations);
    void resetOrbitTransition(const TransitionPtr &transition, const QList<double> &durations);

    // ---- Project settings ----
    void backupProjectSize(const ProjectPtr &project);
    void resetProjectSize(const ProjectPtr &project, const QSizeF &size);
    void backupProjectColor(const ProjectPtr &project);
    void resetProjectColor(const ProjectPtr &project, const QColor &color);
    void backupProjectFPS(const ProjectPtr &project);
    void resetProjectFPS(const ProjectPtr &project, int64_t fps);

    // Records the insertions and cuts of `project` from now on, and no
    // longer those of the project it recorded before.
    void recordEditsOf(const ProjectPtr &project);

private:
    // Writes the source's parameter file into the open project's folder.
    void saveParameterOf(const SourcePtr &source);
    // The project of the step being applied, else the open project.
    ProjectPtr currentProject() const;
    // Registers `step` for `target` (this when null) as a step of the
    // current project: applied, it changes that project and marks it
    // modified (markModified), and does nothing once the project is gone.
    void record(std::function<void()> step, const void *target = nullptr);

    std::unique_ptr<platform::UndoManager> m_manager;
    std::unique_ptr<SourceUndoManager> m_sourceUndoManager;
    SourcePtr m_removeSource;
    std::shared_ptr<OVTextSource> m_textSource;
    // The project whose edits are recorded, and the project of the step
    // being applied.
    std::weak_ptr<VideoDataManager> m_recordedProject;
    ProjectPtr m_stepProject;
};

Q_DECLARE_METATYPE(std::shared_ptr<VideoDataManager>)
Q_DECLARE_METATYPE(std::shared_ptr<OrbitProperty>)
