/*
 * Runs one look's cell: it renders pictures through the look, applies the look on a press and
 * plays the thumbnail strip. The starting picture and the preview frames take the same numbered
 * request, so a late result cannot replace a newer one. The highlight is not set by the press
 * itself; applying a look posts "selectedItem", and each listening cell compares the entry it
 * carries with its own. An undo comes back through the same post. The handlers hold a bare pointer
 * to the cell, so they must be removed before it goes.
 */
#include "app/preview/FilterCellItem.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/FilterDragRecord.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/preview/FilterListView.h"
#include "app/render/gpu/GPUFilterManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/gpu/ProcessingQueue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString kFilterAction = QStringLiteral("filter");
const QString kImageKey = QStringLiteral("image");
const QColor kHighlightColor(34, 255, 166);
constexpr QSize kImageSize(120, 68);

QString borderStyle(const QColor &color)
{
    // The class name in the selector keeps the border off the two labels, which are QFrames
    // themselves and would otherwise draw one too.
    return QStringLiteral("FilterCellItem { border: 1px solid %1; }").arg(color.name());
}

} // namespace

const QString FilterCellItem::kSelectedItemNotification = QStringLiteral("selectedItem");

FilterCellItem::FilterCellItem(FilterListView *list, QWidget *parent)
    : QFrame(parent)
    , m_list(list)
    , m_imageView(new QLabel(this))
    , m_textField(new QLabel(this))
    , m_playBtn(new QToolButton(this))
{
    m_imageView->setFixedSize(kImageSize);
    m_imageView->setAlignment(Qt::AlignCenter);
    m_textField->setAlignment(Qt::AlignCenter);
    m_playBtn->setText(QStringLiteral("\u25B6"));
    m_playBtn->setAutoRaise(true);
    m_playBtn->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_imageView);
    layout->addWidget(m_textField);
    layout->addWidget(m_playBtn, 0, Qt::AlignHCenter);
    connect(m_playBtn, &QToolButton::clicked, this, &FilterCellItem::playAction);
    // The interval is cut to whole milliseconds, 83 for 1/12 s, while the preview's own time
    // advances by the exact 1/12 s per tick. The frame shown thus depends on the number of ticks,
    // not on the clock.
    m_timer.setInterval(int(kPreviewInterval * 1000));
    connect(&m_timer, &QTimer::timeout, this, &FilterCellItem::timerAction);

    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, kSelectedItemNotification, [this](const platform::Notification &notification) {
        // A post that carries no look entry, or another cell's, turns this highlight off, so one
        // post both lights the new cell and clears the old one.
        setHighlighted(notification.object.canConvert<LookEntry>()
                       && notification.object.value<LookEntry>() == m_entry);
    });
    center.addObserver(this, OVUndoManager::kNotification, [this](const platform::Notification &notification) {
        const QVariantMap notice = notification.object.toMap();
        if (notice.value(OVUndoManager::kActionKey).toString() != kFilterAction)
            return;
        const auto clip = notice.value(OVUndoManager::kDataKey).value<std::shared_ptr<OVSource>>();
        // The restored type is read from the clip, so the undo must already have put it back when
        // this notice arrives. Only a cell whose index matches posts; that post then reaches the
        // handler above in the other cells and clears their highlight.
        if (clip && clip->parameter() && clip->parameter()->filterType() == m_index)
            platform::NotificationCenter::defaultCenter().postNotification(kSelectedItemNotification,
                                                                           QVariant::fromValue(m_entry));
    });
}

FilterCellItem::~FilterCellItem()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void FilterCellItem::setRepresentedObject(const LookEntry &entry)
{
    m_entry = entry;
    setStyleSheet(borderStyle(Qt::white));
    setHighlighted(entry.isHighlight);
    // The index must be set before filterImage below, which reads it to choose the look. A reused
    // cell would otherwise render its new picture through its former look.
    m_index = entry.type;
    m_playBtn->hide();
    filterImage(entry.image);
    m_textField->setText(QCoreApplication::translate("FilterListView", entry.name.toUtf8().constData()));
}

void FilterCellItem::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    const QColor color = highlighted ? kHighlightColor : QColor(Qt::white);
    setStyleSheet(borderStyle(color));
    QPalette palette = m_textField->palette();
    palette.setColor(QPalette::WindowText, color);
    m_textField->setPalette(palette);
}

void FilterCellItem::filterImage(const QImage &image)
{
    // Each request takes the next number, and an answer counts only if its number is still the
    // newest. With requests 4 and 5 out, answer 4 finds 5 here and is dropped, and the pending
    // flag stays set until answer 5 arrives. The QPointer is tested in the main-thread step, where
    // the cell is also deleted, so the cell cannot vanish between the test and its use.
    const quint64 asked = ++m_imageAsked;
    m_imagePending = true;
    const QPointer<FilterCellItem> self(this);
    GPUFilterManager::filterImageAsync(image, m_index, nullptr, [self, asked](QImage filtered) {
        platform::gpu::performOnMainQueueAsync([self, asked, filtered = std::move(filtered)] {
            if (!self || asked != self->m_imageAsked) return;
            self->m_imagePending = false;
            self->showImage(filtered);
        });
    });
}

void FilterCellItem::showImage(const QImage &image)
{
    // The full-size result is kept, and only the label's copy is scaled to fit 120 by 68: a square
    // picture becomes 68 by 68. A null result empties the label.
    m_image = image;
    m_imageView->setPixmap(image.isNull() ? QPixmap()
                                          : QPixmap::fromImage(image.scaled(kImageSize, Qt::KeepAspectRatio,
                                                                            Qt::SmoothTransformation)));
}

void FilterCellItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_playBtn->geometry().contains(event->position().toPoint())) {
        QFrame::mousePressEvent(event);
        return;
    }
    press(event->position().toPoint());
}

void FilterCellItem::enterEvent(QEnterEvent *event)
{
    if (!isPlaying())
        m_playBtn->show();
    QFrame::enterEvent(event);
}

void FilterCellItem::press(const QPoint &position)
{
    const std::shared_ptr<VideoDataManager> project = m_list->currentVideo();
    const std::shared_ptr<OVSource> clip = project ? project->currentSource() : nullptr;
    // Applying needs a project, a clip and its parameters, and applyLook uses all three without
    // testing them again, so it must be reached only through this check.
    if (GeneralModel::isVideoMeterialWithSource(clip.get()) && clip->parameter())
        applyLook();
    else
        startDrag(position);
}

void FilterCellItem::applyLook()
{
    const std::shared_ptr<VideoDataManager> project = m_list->currentVideo();
    const std::shared_ptr<OVSource> clip = project->currentSource();
    OVSourceParameter *parameter = clip->parameter();
    project->setNeedSave(true);
    // The undo backup has to come before the parameter changes, or it would record the new look as
    // the one to return to.
    OVUndoManager::defaultManager().backupFilterWithSource(clip);
    // Type 0 leaves the look switch as it is and only sets the type to 0; any other type also
    // turns the switch on, without which the chosen type would have no effect.
    if (m_index != 0) {
        parameter->setIsSupportFilter(true);
        GeneralModel::trackEventWithCategory(QStringLiteral("Effect"), QStringLiteral("Success"),
                                             QStringLiteral("Effect_Success_Filter_gav3"));
    }
    parameter->setFilterType(m_index);
    clip->saveParameterWithProjectPath(project->projectPath());
    // Posted last, so listeners that read the clip find the new look already set.
    platform::NotificationCenter::defaultCenter().postNotification(kSelectedItemNotification,
                                                                   QVariant::fromValue(m_entry));
}

void FilterCellItem::startDrag(const QPoint &position)
{
    auto mimeData = std::make_unique<QMimeData>();
    if (!FilterDragRecord(FilterDragRecord::Use::Filter, quint32(m_index)).writeToMimeData(*mimeData))
        return;
    const QPixmap picture = m_imageView->pixmap();
    // The last argument is the press point measured from the picture's corner: a press at (42, 30)
    // with the picture at (2, 2) gives (40, 28), which keeps the dragged picture under the pointer
    // where it was gripped.
    m_list->dragStarter()(this, std::move(mimeData), picture, position - m_imageView->pos());
}

void FilterCellItem::playAction()
{
    // The picker is told first so that it stops another cell's preview before this one starts.
    // Pressing play again in the same cell stops nothing there; preperPlay simply starts over from
    // time 0.
    m_list->didSeleted(this, m_index);
    preperPlay();
}

void FilterCellItem::preperPlay()
{
    m_timer.stop();
    m_playBtn->hide();
    m_currentTime = 0;
    m_timer.start();
}

void FilterCellItem::timerAction()
{
    m_currentTime += kPreviewInterval;
    // The first tick shows frame 1; the small term keeps the sum of the
    // intervals from falling just below a whole frame.
    const int first = int(m_currentTime / kPreviewInterval + 1e-6);
    const std::shared_ptr<VideoDataManager> project = m_list->currentVideo();
    const auto *video = dynamic_cast<const OVVideoSource *>(project ? project->currentSource().get() : nullptr);
    const QVariantList frames = video ? video->thumbnailsArray() : QVariantList();
    // An empty frame is passed over for the next usable one without moving the time on. If frame 3
    // is empty, tick 3 shows frame 4 and tick 4 shows it again. When no usable frame is left, or
    // the current source is no longer a video, the loop finds nothing and the preview stops.
    for (int m = first; m < frames.size(); ++m) {
        const QImage frame = frames.at(m).toMap().value(kImageKey).value<QImage>();
        if (frame.isNull() || (frame.width() == 0 && frame.height() == 0))
            continue;
        filterImage(frame);
        return;
    }
    stopPlay();
}

void FilterCellItem::stopPlay()
{
    m_timer.stop();
    m_imageView->show();
    m_playBtn->show();
}
