// Paste, insert and drops into the timeline: the row a new layer enters,
// from a point over the bar area, the paste of the editor's held source at
// the playhead, and drops of files, library items and stickers.

#include "app/timeline/view/TimeLineView.h"

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/DropContents.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/timeline/scale/LayerRows.h"
#include "app/timeline/view/TimeLineTagView.h"
#include "app/tracks/ManyRailView.h"
#include "platform/foundation/FolderAccess.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtGui/QDropEvent>

#include <algorithm>

namespace {

// A new layer is inserted relative to the annotation list.
constexpr int32_t kRelativeToAnnotations = 1;

void track(const char *category, const QString &label)
{
    GeneralModel::trackEventWithCategory(QString::fromLatin1(category), QStringLiteral("Success"), label);
}

// The usage label of a library item dropped on the timeline, by kind.
QString timelineImportLabel(qint32 kind)
{
    switch (kind) {
    case OVSource::TypeVideo:
        return QStringLiteral("Import_Success_V1Timeline_gav3");
    case OVSource::TypePicture:
        return QStringLiteral("Import_Success_ImageTimeline_gav3");
    case OVSource::TypeAudio:
        return QStringLiteral("Import_Success_MusicTimeline_gav3");
    default:
        return {};
    }
}

// A file from outside the program also counts as added to the media.
QString myMediaImportLabel(qint32 kind)
{
    switch (kind) {
    case OVSource::TypeVideo:
        return QStringLiteral("Import_Success_VideoMyMedia_gav3");
    case OVSource::TypePicture:
        return QStringLiteral("Import_Success_ImageMyMedia_gav3");
    case OVSource::TypeAudio:
        return QStringLiteral("Import_Success_MusicMyMeida_gav3");
    default:
        return {};
    }
}

void postAdded(const QVariantList &sources)
{
    if (!sources.isEmpty()) VideoDataManager::postSourcesVariation(VideoDataManager::kVariationAdd, sources);
}

} // namespace

qsizetype TimeLineView::insertAnnotationIndexWithPoint(QPointF documentPoint) const
{
    if (!m_videoData || m_videoData->annotationsAry().empty()) return 0;
    const auto &list = m_videoData->annotationsAry();
    // The rule measures heights up from the document's bottom edge.
    const double height = m_barDocument->height();
    std::vector<timeline::ListedBar> bars;
    for (const LayerRow &row : m_rows) {
        const auto at = std::find(list.begin(), list.end(), row.source);
        if (row.bar->isHidden() || at == list.end()) continue;
        bars.push_back({height - row.bar->frame().y(), qsizetype(at - list.begin())});
    }
    return timeline::insertionRowIndex(std::move(bars), height - documentPoint.y(), qsizetype(list.size()));
}

void TimeLineView::pasteSourceWithPoint(QPointF windowPoint, const SourcePtr &source)
{
    if (!source || !m_videoData) return;
    source->setStartTime(m_videoData->currentTime());
    if (source->isTrackClip()) {
        const QPointF playhead = m_contentView->mapTo(window(), m_lineView->geometry().topLeft());
        m_manyRailView->pasteSource(source, windowPoint, playhead);
    } else {
        insertLayer(source, rowIndexAtWindowPoint(windowPoint), source->startTime());
    }
    VideoDataManager::postSourcesVariation(VideoDataManager::kVariationAdd, {QVariant::fromValue(source)});
    // A copied source is pasted once.
    GeneralModel::shared().setPasteSource(nullptr);
}

void TimeLineView::insertSource(const SourcePtr &source, QPointF windowPoint)
{
    if (!source || !m_videoData) return;
    if (source->isTrackClip()) {
        m_manyRailView->draggedObject(source, windowPoint);
        return;
    }
    // Only the height of the point counts: a layer starts at the playhead.
    insertLayer(source, rowIndexAtWindowPoint(windowPoint), m_videoData->currentTime());
}

qsizetype TimeLineView::rowIndexAtWindowPoint(QPointF windowPoint) const
{
    return insertAnnotationIndexWithPoint(m_barDocument->mapFrom(window(), windowPoint));
}

void TimeLineView::insertLayer(const SourcePtr &source, qsizetype index, double start)
{
    source->setStartTime(start);
    m_videoData->insertSource(source, index, kRelativeToAnnotations);
}

// ---- Drops

void TimeLineView::dragEnterEvent(QDragEnterEvent *event)
{
    if (DropContents::isOffered(*event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void TimeLineView::dragMoveEvent(QDragMoveEvent *event)
{
    if (DropContents::isOffered(*event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void TimeLineView::dropEvent(QDropEvent *event)
{
    if (!DropContents::isOffered(*event->mimeData())) {
        event->ignore();
        return;
    }
    performDrop(*event->mimeData(), mapTo(window(), event->position()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

bool TimeLineView::performDrop(const QMimeData &mimeData, QPointF windowPoint)
{
    if (!m_videoData) return false;
    const DropContents contents = DropContents::read(mimeData);
    if (const SourcePtr source = contents.librarySource) {
        const QString label = timelineImportLabel(source->sourceType());
        if (!label.isEmpty()) track("Import", label);
        const QString path = source->filePath();
        if (QFileInfo(path).isReadable()) {
            insertSource(source, windowPoint);
            postAdded({QVariant::fromValue(source)});
            return true;
        }
        // Once the folder may be read the item goes in where the pointer is
        // then; without access nothing is added.
        const QPointer<TimeLineView> guard(this);
        platform::FolderAccess::shared().requestAccess(QFileInfo(path).absolutePath(), this, [guard, source] {
            if (!guard) return;
            guard->insertSource(source, guard->window()->mapFromGlobal(QCursor::pos()));
            postAdded({QVariant::fromValue(source)});
        });
        return false;
    }
    // The layers of one drop enter one after the other at the row under
    // the point, in the order they were dropped, all at the playhead of the
    // drop.
    qsizetype index = rowIndexAtWindowPoint(windowPoint);
    const double start = m_videoData->currentTime();
    QVariantList added;
    for (const QString &path : contents.files) {
        const SourcePtr source = sourceOfDroppedFile(path, contents.fromStickers);
        if (!source) continue;
        if (source->isTrackClip()) m_manyRailView->draggedObject(source, windowPoint);
        else insertLayer(source, index++, start);
        added.append(QVariant::fromValue(source));
    }
    postAdded(added);
    return !added.isEmpty();
}

TimeLineView::SourcePtr TimeLineView::sourceOfDroppedFile(const QString &path, bool fromStickers) const
{
    const qint32 kind = Model::sourceTypeWithFilePath(path);
    if (kind == OVSource::TypeOther) return nullptr;
    const SourcePtr source = OVSource::sourceWithFilePath(path, m_videoData->projectContext());
    if (!source) return nullptr;
    if (fromStickers) {
        const bool motion = QFileInfo(path).suffix() == QLatin1String("gif");
        track("Effect", motion ? QStringLiteral("Effect_Success_MotionSticker_gav3")
                               : QStringLiteral("Effect_Success_Sticker_gav3"));
        // A sticker picture is an annotation, not a track picture.
        if (auto *picture = dynamic_cast<OVImageSource *>(source.get()))
            picture->setImageType(OVImageSource::ImageOverlay);
    } else {
        track("Import", timelineImportLabel(kind));
        track("Import", myMediaImportLabel(kind));
    }
    return source;
}
