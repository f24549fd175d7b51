/*
 * Presents one sticker record and offers two ways to use it: a double click builds an image source
 * and posts it for adding, and a drag carries the sticker's path as mime data. The animated view
 * loads in the background while a separate still thumbnail is decoded just for the drag picture.
 * Press, move and release share one flag and one point, which decide when a held button becomes a
 * drag. Animation timers are told to pause for as long as the drag runs.
 */
#include "app/library/stickers/StampDetailItem.h"

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/StickerDragRecord.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/GIFImageView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

const QString StampDetailItem::kPathKey = QStringLiteral("path");
const QString StampDetailItem::kThumbnailKey = QStringLiteral("thumbnail");

namespace {

const QString kNotificationKey = QStringLiteral("isNotification");

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other files. It starts empty, which means real drags are run.
StampDetailItem::DragRunner &dragRunner()
{
    static StampDetailItem::DragRunner runner;
    return runner;
}

QImage readPicture(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace

// Applies to every item, as the runner is shared; passing an empty one brings back the normal
// drag.
void StampDetailItem::setDragRunner(DragRunner runner)
{
    dragRunner() = std::move(runner);
}

// A null store selects the default manager. Only a reference is kept, so a store passed in must
// outlive the item.
StampDetailItem::StampDetailItem(QWidget *parent, OVQuibletManager *store)
    : QWidget(parent), m_store(store ? *store : OVQuibletManager::defaultManager())
{
    setFixedSize(kSize, kSize);
    m_iconImageView = new GIFImageView(this);
    m_iconImageView->setGeometry(4, 4, kSize - 8, kSize - 8);
    // The item takes the mouse; the picture only shows.
    m_iconImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StampDetailItem::setRepresentedObject(const QVariantMap &record)
{
    m_record = record;
    // Marks this record's thumbnail request; a result carrying an older number is dropped when it
    // arrives.
    const quint64 generation = ++m_generation;
    const QString path = record.value(kPathKey).toString();
    const QString thumbnail = record.value(kThumbnailKey).toString();
    // Named for assistive tools by the sticker's file name.
    setAccessibleName(QFileInfo(path).completeBaseName());
    setAccessibleDescription(QCoreApplication::translate("StampDetailItem", "Sticker"));
    const qreal ratio = devicePixelRatioF();
    // The view's size in device pixels: a side of 100 at a ratio of 1.5 asks for 150.
    const QSize fit(qRound(m_iconImageView->width() * ratio), qRound(m_iconImageView->height() * ratio));
    m_iconImageView->setRepeat(true);
    m_iconImageView->setPathInBackground(path, thumbnail, fit);
    m_iconImageView->startPlay();
    // Cleared before the new decode starts, so a drag begun meanwhile has no picture instead of
    // the previous sticker's.
    m_thumbnailImage = QImage();
    m_thumbnailLoading = !thumbnail.isEmpty();
    if (!m_thumbnailLoading) return;
    platform::dispatchPictureThenMain(this, [thumbnail] { return readPicture(thumbnail); },
                                     [this, generation](QImage image) {
                                         if (generation != m_generation) return;
                                         m_thumbnailImage = image;
                                         m_thumbnailLoading = false;
                                     });
}

// Does nothing without a path or when no source can be made from the file. The item does not
// change the project itself; it hands the source over in a notification.
void StampDetailItem::addSticker()
{
    const QString path = m_record.value(kPathKey).toString();
    if (path.isEmpty()) return;
    const auto project = m_store.currentVideo();
    // The suffix test ignores case, so "a.GIF" counts as a motion sticker too.
    GeneralModel::trackEventWithCategory(QStringLiteral("Effect"), QStringLiteral("Success"),
                                         QFileInfo(path).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0
                                             ? QStringLiteral("Effect_Success_MotionSticker_gav3")
                                             : QStringLiteral("Effect_Success_Sticker_gav3"));
    // There may be no current project, in which case the source is made with a null context.
    auto source = OVImageSource::initWithFilePath(path, project ? project->projectContext() : nullptr);
    if (!source) return;
    source->setSourceType(OVSource::TypePicture);
    source->setImageType(0);
    // The source is cast to the base pointer before it is wrapped, because a QVariant is typed by
    // the exact pointer type and a receiver asking for the base type would not find a derived one.
    platform::NotificationCenter::defaultCenter().postNotification(
        VideoDataManager::kVideoSourcesVariation,
        QVariantMap{{VideoDataManager::kVariationOperationKey, VideoDataManager::kVariationAdd},
                    {VideoDataManager::kVariationSourcesKey,
                     QVariantList{QVariant::fromValue(std::static_pointer_cast<OVSource>(source))}},
                    {kNotificationKey, true}});
}

void StampDetailItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressPoint = event->position().toPoint();
}

void StampDetailItem::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) return;
    // The distance is the sum of both axes: with a threshold of 10, a move of 6 and 5 starts a
    // drag, while 4 and 3 is still taken as a click.
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared before the drag begins, because the drag takes over the mouse and the release may
    // never reach this item.
    m_pressed = false;
    startDrag();
}

void StampDetailItem::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
}

void StampDetailItem::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return;
    // Qt sends the double click in place of the second press, so moving on with the button still
    // down does not start a drag.
    m_pressed = false;
    addSticker();
}

void StampDetailItem::startDrag()
{
    const StickerDragRecord record(m_record.value(kPathKey).toString());
    auto *mimeData = new QMimeData;
    if (!record.writeToMimeData(*mimeData)) {
        // Nothing has taken ownership of the data yet; further down, setMimeData hands it to the
        // drag. Leaving here also comes before the pause notification, so no restore is owed.
        delete mimeData;
        return;
    }
    auto &center = platform::NotificationCenter::defaultCenter();
    center.postNotification(GIFImageView::kSuspendedTimerNotification);
    QDrag drag(this);
    drag.setMimeData(mimeData);
    // While the thumbnail is missing or still loading, the drag goes ahead without a picture of
    // its own.
    if (!m_thumbnailImage.isNull()) {
        QPixmap picture = QPixmap::fromImage(m_thumbnailImage.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatio,
                                                                     Qt::SmoothTransformation));
        picture.setDevicePixelRatio(devicePixelRatioF());
        drag.setPixmap(picture);
        // The press point is in item coordinates and the picture is scaled to the item's size, so
        // the picture stays roughly where it was grabbed.
        drag.setHotSpot(m_pressPoint);
    }
    // Both paths are expected to return only when the drag is over, since the restore notification
    // follows directly and pairs with the pause above.
    if (const DragRunner &runner = dragRunner()) runner(drag, Qt::CopyAction);
    else drag.exec(Qt::CopyAction, Qt::CopyAction);
    center.postNotification(GIFImageView::kRestoreTimerNotification);
}
