/*
 * Shows one picture at a time, m_image, fed by a still file or by a timer that steps through a
 * list of decoded frames. Background work hands its result back to the view, where m_generation
 * decides whether it still counts: a new path or a frame request raises the number, and a result
 * carrying an older one is dropped. Setting a path does not start the timer; startPlay does. The
 * frame list is shared and constant, so a worker can read it while the view moves on to another.
 */
#include "app/shell/widgets/GIFImageView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/GifReader.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <cmath>

const QString GIFImageView::kSuspendedTimerNotification = QStringLiteral("SuspendedTimer");
const QString GIFImageView::kRestoreTimerNotification = QStringLiteral("RestoreTimer");

namespace {

const QString kGifExtension = QStringLiteral("gif");

// The frames of a GIF file, or none when it cannot be read or its decoded
// frames would take more than `maxBytes`.
std::shared_ptr<const QList<QImage>> readFrames(const QString &path, qint64 maxBytes, const QSize &fitSize = {})
{
    QImageReader probe(path);
    const QSize size = probe.size();
    const qint64 frameCount = probe.imageCount();
    if (!size.isValid() || frameCount <= 0) return nullptr;
    // Refuses a large file before decoding it, at 4 bytes a pixel. A 1000 by 1000 GIF of 60 frames
    // needs 240,000,000 bytes and passes the default cap of 268,435,456; with 70 frames it needs
    // 280,000,000 and does not. The cast makes the product 64-bit.
    if (qint64(size.width()) * size.height() * 4 * frameCount > maxBytes) return nullptr;
    auto read = platform::media::GifReader::read(path, true);
    if (!read || read->frames.isEmpty()) return nullptr;
    // The estimate came from the probe, so the real frames are summed as well. The cap applies to
    // the unscaled frames; a small fitSize does not let a bigger file in.
    qint64 bytes = 0;
    for (const QImage &frame : read->frames) {
        if (frame.isNull()) return nullptr;
        bytes += frame.sizeInBytes();
    }
    if (bytes > maxBytes) return nullptr;
    if (!fitSize.isValid() || (size.width() <= fitSize.width() && size.height() <= fitSize.height()))
        return std::make_shared<const QList<QImage>>(read->frames);
    QList<QImage> scaled;
    scaled.reserve(read->frames.size());
    for (const QImage &frame : read->frames)
        scaled.append(frame.scaled(fitSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return std::make_shared<const QList<QImage>>(std::move(scaled));
}

// A still picture, read by content and scaled down to fit `fitSize` when
// valid and smaller.
QImage readStill(const QString &path, const QSize &fitSize)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (fitSize.isValid()) {
        const QSize size = reader.size();
        // Scales down only: 4000 by 3000 fitted to 400 by 400 becomes 400 by 300. When the size is
        // not known beforehand, the picture is read at full size.
        if (size.isValid() && (size.width() > fitSize.width() || size.height() > fitSize.height()))
            reader.setScaledSize(size.scaled(fitSize, Qt::KeepAspectRatio));
    }
    return reader.read();
}

} // namespace

GIFImageView::GIFImageView(QWidget *parent) : QWidget(parent)
{
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, kSuspendedTimerNotification, [this](const platform::Notification &) { suspended(); });
    center.addObserver(this, kRestoreTimerNotification, [this](const platform::Notification &) { restore(); });
}

GIFImageView::~GIFImageView()
{
    // The observers capture this view, so they must not outlive it.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void GIFImageView::setPath(const QString &path)
{
    m_path = path;
    // Makes results still on their way for the former path stale.
    ++m_generation;
    m_background = false;
    m_decoding = false;
    if (QFileInfo(path).suffix() == kGifExtension) {
        m_isGif = true;
        // The picture on show stays until the next tick or request replaces it.
        m_frames = readFrames(path, m_maxDecodedBytes);
        return;
    }
    // A still picture replaces the animation altogether.
    m_isGif = false;
    m_frames.reset();
    stopPlay();
    loadStill();
}

void GIFImageView::setPathInBackground(const QString &path, const QString &stillPath, const QSize &fitSize)
{
    m_path = path;
    const quint64 generation = ++m_generation;
    m_background = true;
    m_decoding = true;
    m_isGif = QFileInfo(path).suffix() == kGifExtension;
    m_frames.reset();
    // Between two GIFs the timer keeps running; its ticks do nothing until the new frames arrive.
    if (!m_isGif) stopPlay();
    showImage(QImage());
    const QString still = m_isGif ? stillPath : path;
    if (!still.isEmpty()) {
        platform::dispatchPictureThenMain(
            this, [still, fitSize] { return readStill(still, fitSize); },
            [this, generation](QImage image) {
                if (generation != m_generation) return;
                // The frames, once there, win over the still picture.
                if (!m_frames) showImage(image);
                // For a GIF, decoding ends with its frames in receiveFrames, not with this still.
                if (!m_isGif) m_decoding = false;
            });
    }
    if (!m_isGif) {
        if (still.isEmpty()) m_decoding = false;
        return;
    }
    platform::dispatchPictureThenMain(
        this, [path, maxBytes = m_maxDecodedBytes, fitSize] { return readFrames(path, maxBytes, fitSize); },
        [this, generation](std::shared_ptr<const QList<QImage>> frames) { receiveFrames(generation, std::move(frames)); });
}

void GIFImageView::receiveFrames(quint64 generation, std::shared_ptr<const QList<QImage>> frames)
{
    if (generation != m_generation) return;
    m_decoding = false;
    m_frames = std::move(frames);
    // After a failed decode the still picture remains on show.
    if (!m_frames || m_frames->isEmpty()) return;
    // The index carries over from the former animation and may be too large: 7 with 5 frames
    // becomes 2.
    m_index %= quint64(m_frames->size());
    showImage(m_frames->at(qsizetype(m_index)));
}

void GIFImageView::loadStill()
{
    showImage(QImage(m_path));
}

void GIFImageView::startPlay()
{
    if (!m_isGif) {
        // A still decoding in the background shows when it arrives.
        if (!m_background) loadStill();
        return;
    }
    // The negated comparison also catches NaN. An interval of 0 becomes 0.1 s, and one of 0.001 is
    // raised to 0.01 on the next line.
    if (!(m_timeInterval > 0) || !std::isfinite(m_timeInterval)) m_timeInterval = kDefaultInterval;
    m_timeInterval = qMax(m_timeInterval, kMinimumInterval);
    // The period is fixed when the timer is made, so a changed interval takes effect only after
    // stopPlay and a new startPlay.
    if (m_timer) return;
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(qRound(m_timeInterval * 1000));
    connect(m_timer, &QTimer::timeout, this, &GIFImageView::play);
    m_timer->start();
}

void GIFImageView::play()
{
    const quint64 frames = count();
    if (frames == 0) return;
    if (!m_repeat && m_index == frames - 1) return;
    // The remainder wraps after the last frame and also brings in an index kept from a longer
    // animation: 9 with 4 frames gives 0 for neither end but 2, since 10 % 4 is 2.
    m_index = (m_index + 1) % frames;
    showImage(m_frames->at(qsizetype(m_index)));
}

void GIFImageView::stopPlay()
{
    delete m_timer;
    m_timer = nullptr;
    m_suspended = false;
}

void GIFImageView::suspended()
{
    if (!m_timer) return;
    // The timer is stopped but kept, which marks the view as playing for restore. A startPlay in
    // the meantime finds it and leaves the view frozen.
    m_timer->stop();
    m_suspended = true;
}

void GIFImageView::restore()
{
    if (!m_timer) return;
    m_suspended = false;
    play();
    // Starting after play gives the frame just shown a full interval.
    if (m_timer) m_timer->start();
}

int GIFImageView::timerInterval() const
{
    return m_timer ? m_timer->interval() : 0;
}

void GIFImageView::gifImageAtPlayAspect(double fraction)
{
    const quint64 frames = count();
    if (frames == 0) return;
    // With 10 frames, 0.5 picks frame 5, while 1.0 rounds to 10 and is limited to 9. A fraction
    // that is not finite picks frame 0.
    const double wanted = std::isfinite(fraction) ? std::round(double(frames) * fraction) : 0.0;
    const qsizetype at = qsizetype(qBound(0.0, wanted, double(frames - 1)));
    const quint64 generation = ++m_generation;
    platform::dispatchGlobalThenMain(
        this, [animation = m_frames, at] { return animation->at(at).copy(); },
        [this, generation](QImage image) {
            if (generation == m_generation) showImage(image);
        });
}

void GIFImageView::showImage(const QImage &image)
{
    m_image = image;
    update();
}

bool GIFImageView::event(QEvent *event)
{
    // Taken out of its window, the view stops its timer.
    if (event->type() == QEvent::ParentChange && !parentWidget()) stopPlay();
    return QWidget::event(event);
}

void GIFImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF shown = m_image.size();
    // Larger pictures shrink to fit and smaller ones keep their size, both centred: 400 by 200 in
    // a 200 by 200 view is drawn 200 by 100, starting 50 down.
    if (shown.width() > width() || shown.height() > height()) shown.scale(size(), Qt::KeepAspectRatio);
    const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
    painter.drawImage(target, m_image);
}
