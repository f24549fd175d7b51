#include "app/shell/widgets/GIFImageView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/GifReader.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <cmath>

namespace {

const QString kSuspendedTimer = QStringLiteral("SuspendedTimer");
const QString kRestoreTimer = QStringLiteral("RestoreTimer");
const QString kGifExtension = QStringLiteral("gif");

// The frames of a GIF file, or none when it cannot be read or its decoded
// frames would take more than `maxBytes`.
std::shared_ptr<const QList<QImage>> readFrames(const QString &path, qint64 maxBytes)
{
    QImageReader probe(path);
    const QSize size = probe.size();
    const qint64 frameCount = probe.imageCount();
    if (!size.isValid() || frameCount <= 0) return nullptr;
    if (qint64(size.width()) * size.height() * 4 * frameCount > maxBytes) return nullptr;
    auto read = platform::media::GifReader::read(path, true);
    if (!read || read->frames.isEmpty()) return nullptr;
    qint64 bytes = 0;
    for (const QImage &frame : read->frames) {
        if (frame.isNull()) return nullptr;
        bytes += frame.sizeInBytes();
    }
    if (bytes > maxBytes) return nullptr;
    return std::make_shared<const QList<QImage>>(read->frames);
}

} // namespace

GIFImageView::GIFImageView(QWidget *parent) : QWidget(parent)
{
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, kSuspendedTimer, [this](const platform::Notification &) { suspended(); });
    center.addObserver(this, kRestoreTimer, [this](const platform::Notification &) { restore(); });
}

GIFImageView::~GIFImageView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void GIFImageView::setPath(const QString &path)
{
    m_path = path;
    ++m_generation;
    if (QFileInfo(path).suffix() == kGifExtension) {
        m_isGif = true;
        m_frames = readFrames(path, m_maxDecodedBytes);
        return;
    }
    // A still picture replaces the animation altogether.
    m_isGif = false;
    m_frames.reset();
    stopPlay();
    loadStill();
}

void GIFImageView::loadStill()
{
    showImage(QImage(m_path));
}

void GIFImageView::startPlay()
{
    if (!m_isGif) {
        loadStill();
        return;
    }
    if (!(m_timeInterval > 0) || !std::isfinite(m_timeInterval)) m_timeInterval = kDefaultInterval;
    m_timeInterval = qMax(m_timeInterval, kMinimumInterval);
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
    m_timer->stop();
    m_suspended = true;
}

void GIFImageView::restore()
{
    if (!m_timer) return;
    m_suspended = false;
    play();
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
    if (shown.width() > width() || shown.height() > height()) shown.scale(size(), Qt::KeepAspectRatio);
    const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
    painter.drawImage(target, m_image);
}
