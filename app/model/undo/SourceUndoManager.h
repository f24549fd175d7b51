#pragma once
// Records keyframe lists of sources on the project's undo history and puts
// them back. Its steps have this object as target, so all keyframe steps can
// be dropped at once (OVUndoManager::clearSourceAction).
//
// Owned by OVUndoManager, which hands it its undo manager (not owned here).
// Main thread only.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <functional>
#include <memory>

class OVSource;

namespace platform {
class UndoManager;
}

class SourceUndoManager : public QObject {
    Q_OBJECT

public:
    explicit SourceUndoManager(QObject *parent = nullptr);
    ~SourceUndoManager() override;

    // The action of the undo notice a keyframe step posts.
    static const QString kKeyFramesAction; // "keyFrames"

    platform::UndoManager *undoManager() const { return m_undoManager; }
    void setUndoManager(platform::UndoManager *manager) { m_undoManager = manager; }
    // Registers the keyframe steps (with this object as target) on behalf
    // of the owner, which ties them to their project; without one they go
    // to the undo manager directly.
    using StepRecorder = std::function<void(const void *target, std::function<void()> step)>;
    void setStepRecorder(StepRecorder recorder) { m_stepRecorder = std::move(recorder); }
    // Writes a source's parameter file after an undone or redone keyframe
    // list (the owner knows the project's folder).
    using ParameterSaver = std::function<void(const std::shared_ptr<OVSource> &source)>;
    void setParameterSaver(ParameterSaver saver) { m_parameterSaver = std::move(saver); }

    // Records copies of the keyframe records as the state to
    // go back to for the list `name` of the source.
    void keyFrames(const QVariantList &records, const std::shared_ptr<OVSource> &source, const QString &name);
    // Puts `records` into the live list `name` ("Position", "Anchor",
    // "Rotation", "Scale", "Opacity", "AudioLevel") of the source's parameter
    // record, keeping the list object, after recording its current content,
    // and has the parameter file written. Any other name changes nothing;
    // the notice is posted either way.
    void undoSource(const std::shared_ptr<OVSource> &source, const QVariantList &records, const QString &name);

private:
    platform::UndoManager *m_undoManager = nullptr;
    StepRecorder m_stepRecorder;
    ParameterSaver m_parameterSaver;
};
