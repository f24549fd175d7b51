/*
 * Swaps a source's named keyframe list with a saved copy each time a step runs. keyFrames stores a
 * snapshot taken before an edit, and undoSource passes the live list back to keyFrames before
 * overwriting it, so the same two methods serve undo and redo.
 */
#include "app/model/undo/SourceUndoManager.h"

#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/undo/OVUndoManager.h"
#include "platform/foundation/UndoManager.h"

#include <QtCore/QVariantMap>

namespace {

const QString kName = QStringLiteral("name");
const QString kArray = QStringLiteral("array");

} // namespace

const QString SourceUndoManager::kKeyFramesAction = QStringLiteral("keyFrames");

SourceUndoManager::SourceUndoManager(QObject *parent) : QObject(parent) {}
SourceUndoManager::~SourceUndoManager() = default;

void SourceUndoManager::keyFrames(const QVariantList &records, const std::shared_ptr<OVSource> &source,
                                  const QString &name)
{
    // Needed even when m_stepRecorder is set: without a manager, nothing is recorded.
    if (!m_undoManager) return;
    // Keyframe records are values: the copy cannot be changed through the
    // caller's list afterwards.
    QVariantList copies;
    copies.reserve(records.size());
    for (const QVariant &record : records) copies.append(QVariant(record.toMap()));
    std::function<void()> step = [this, source, copies, name] { undoSource(source, copies, name); };
    if (m_stepRecorder) m_stepRecorder(this, std::move(step));
    else m_undoManager->registerUndo(this, std::move(step));
}

void SourceUndoManager::undoSource(const std::shared_ptr<OVSource> &source, const QVariantList &records,
                                   const QString &name)
{
    OVSourceParameter *parameter = source ? source->parameter() : nullptr;
    QVariantList *live = parameter ? parameter->keyFramesWithName(name) : nullptr;
    // Must come before the clear: with 2 live and 3 saved records, the inverse keeps the 2 and the
    // list ends with 3. A missing list records an empty one.
    keyFrames(live ? *live : QVariantList{}, source, name);
    if (live) {
        live->clear();
        for (const QVariant &record : records) live->append(record);
        if (m_parameterSaver) m_parameterSaver(source);
    }
    // Sent last, so receivers find the list already refilled.
    OVUndoManager::postNotice(kKeyFramesAction, QVariant::fromValue(source),
                              QVariantMap{{kName, name}, {kArray, records}});
}
