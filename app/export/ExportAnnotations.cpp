/*
 * Paints the annotations shown at a given time over a finished frame, using a cache entry per
 * source ID. The draw method drops the entry of a source outside its span, then sends texts to
 * drawText and pictures to drawPicture, which takes its image from pictureAt. Model coordinates
 * run y up and are flipped to the painter's y down with the frame's height. The caches pay off
 * when frames come in time order, since a picture that repeats its last placement is drawn from
 * stored pixels.
 */
#include "app/export/ExportAnnotations.h"

#include "app/annotations/text/AnnotationSpan.h"
#include "app/annotations/text/BoxTurn.h"
#include "app/annotations/text/GifFrame.h"
#include "app/annotations/text/TextFramePainter.h"
#include "app/annotations/text/TextLook.h"
#include "app/annotations/text/TextPose.h"
#include "app/annotations/text/TextStyle.h"
#include "app/export/ExportPictureFile.h"
#include "app/model/sources/KeyValuesModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVTextSource.h"
#include "platform/foundation/YUpCoordinates.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcExportAnnotations, "quiblet.export.annotations")

// A picture of `size` fitted into `box` keeping its aspect, centred.
QRectF fitted(QSizeF size, const QRectF &box)
{
    if (size.isEmpty())
        return {};
    // A 200x100 picture in a 100x100 box at the origin becomes 100x50, placed at (0, 25).
    size.scale(box.size(), Qt::KeepAspectRatio);
    QRectF placed(QPointF(0, 0), size);
    placed.moveCenter(box.center());
    return placed;
}

bool finite(const QRectF &rect)
{
    // A NaN or an infinity from the keyed values would otherwise reach the pixel sizes and
    // transforms.
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height());
}

} // namespace

// Where and how a picture was drawn in a frame.
struct PicturePlace {
    // The cache key of the scaled image, so a new GIF frame or a rescale counts as a change of
    // place.
    qint64 picture = 0;
    QRectF target;
    double angle = 0;
    QPointF pivot;
    double opacity = 0;

    // A NaN angle or pivot is unequal even to itself, so such a picture never becomes still and is
    // drawn directly each time.
    bool operator==(const PicturePlace &) const = default;
};

struct ExportAnnotations::Held {
    // The still picture, read once per shown span.
    bool pictureRead = false;
    QImage picture;
    // The shown picture scaled to the box's pixels.
    QImage scaled;
    // Cache key of the unscaled image that `scaled` was made from.
    qint64 scaledFrom = 0;
    // A picture drawn alike in two frames in a row: its frame pixels, laid
    // down again while it stays so.
    std::optional<PicturePlace> place;
    bool still = false;
    QImage drawn;
    QPoint drawnAt;
    // The text painter with its layouts and previous step, and the look.
    std::unique_ptr<TextFramePainter> text;
    std::optional<TextLook> look;
};

ExportAnnotations::ExportAnnotations(std::vector<std::shared_ptr<OVSource>> annotations, double canvasWidth)
    : m_annotations(std::move(annotations))
    , m_canvasWidth(canvasWidth)
{
}

ExportAnnotations::~ExportAnnotations() = default;

void ExportAnnotations::clear()
{
    m_held.clear();
}

void ExportAnnotations::draw(QImage &frame, double time)
{
    std::optional<QPainter> painter;
    const QSizeF surface(frame.size());
    for (const std::shared_ptr<OVSource> &source : m_annotations) {
        if (!source)
            continue;
        // Dropping the entry here frees the decoded picture and resets the text's animation state
        // for a later return.
        if (!annotations::isShownAt(*source, time)) {
            m_held.remove(source->sourceID());
            continue;
        }
        const qint32 type = source->sourceType();
        if (type != OVSource::TypePicture && type != OVSource::TypeText)
            continue;
        std::shared_ptr<Held> &held = m_held[source->sourceID()];
        if (!held)
            held = std::make_shared<Held>();
        // The painter opens at the first picture or text shown, so a frame without one is left
        // untouched.
        if (!painter) {
            painter.emplace(&frame);
            painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        }
        if (type == OVSource::TypeText) {
            drawText(*painter, *source, *held, time, surface);
        } else if (auto *picture = dynamic_cast<OVImageSource *>(source.get())) {
            if (picture->imageType() == OVImageSource::ImageOverlay || picture->imageType() == OVImageSource::ImageSketch)
                drawPicture(*painter, *picture, *held, time, surface.height());
        }
    }
}

QImage ExportAnnotations::pictureAt(OVImageSource &picture, Held &held, double time)
{
    if (picture.isGif()) {
        // The frames are the model's, decoded once (here, at the latest).
        if (picture.gifImageArray().isEmpty()) {
            logOnce(picture, QStringLiteral("no frames"));
            return {};
        }
        return picture.gifWithAspect(annotations::gifFraction(time - picture.startTime(), picture.gifDuration()));
    }
    if (!held.pictureRead) {
        // Set before the read, so a file that fails is not opened again for every frame of the
        // span.
        held.pictureRead = true;
        ExportPictureFile::Result read = ExportPictureFile::read(picture.filePath());
        if (read.picture.isNull())
            logOnce(picture, read.error);
        held.picture = std::move(read.picture);
    }
    return held.picture;
}

void ExportAnnotations::drawPicture(QPainter &painter, OVImageSource &picture, Held &held, double time, double height)
{
    // Keyed values count from the key frame start, while the GIF frame in pictureAt counts from
    // the source's start time.
    const double t = time - picture.keyFrameStartTime();
    const QRectF box = KeyValuesModel::fetchBeforeRotatePointWithSource(&picture, t);
    const double opacity = KeyValuesModel::fetchKeyValue(&picture, KeyValuesModel::Opacity, t);
    // The negated comparison also turns away a NaN opacity.
    if (!finite(box) || box.isEmpty() || !(opacity > 0))
        return;
    const QImage shown = pictureAt(picture, held, time);
    if (shown.isNull())
        return;
    const QRectF target = picture.imageType() == OVImageSource::ImageSketch ? box : fitted(shown.size(), box);
    const QRectF down = platform::flippedRect(target, height);
    // Scaled once to the pixels it covers, again only when they change.
    const QSize pixels = down.size().toSize();
    if (pixels.isEmpty())
        return;
    // The source key catches a new GIF frame and the size a box that grows or shrinks; a box that
    // only moves or turns reuses the copy.
    if (held.scaled.isNull() || held.scaledFrom != shown.cacheKey() || held.scaled.size() != pixels) {
        held.scaled = pixels == shown.size() ? shown
                                             : shown.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        held.scaledFrom = shown.cacheKey();
    }
    const double angle = annotations::displayAngle(KeyValuesModel::fetchKeyValue(&picture, KeyValuesModel::Rotation, t));
    const QPointF anchor = KeyValuesModel::fetchKeyValuePoint(&picture, KeyValuesModel::AnchorPoint, t);
    // In y-up coordinates the box's topLeft is its lower left corner, so the anchor is an offset
    // from there, flipped together with it.
    const QPointF pivot = platform::flippedPoint(box.topLeft() + anchor, height);
    QTransform turn;
    if (std::isfinite(angle) && std::isfinite(pivot.x()) && std::isfinite(pivot.y())) {
        // The calls apply to a point in reverse: the pivot moves to the origin, the turn happens,
        // and the pivot moves back. A turn that is not finite leaves the identity, and the picture
        // is drawn upright.
        turn.translate(pivot.x(), pivot.y());
        turn.rotate(angle);
        turn.translate(-pivot.x(), -pivot.y());
    }
    const auto drawOnto = [&](QPainter &onto, const QTransform &device) {
        onto.save();
        onto.setOpacity(std::min(opacity, 1.0));
        // The turn comes first and the device mapping second, which lets the same drawing go to
        // the frame or, shifted, to a layer.
        onto.setTransform(turn * device);
        onto.drawImage(down, held.scaled);
        onto.restore();
    };
    const PicturePlace place{held.scaled.cacheKey(), down, angle, pivot, opacity};
    const bool same = held.place && *held.place == place;
    held.place = place;
    // The first frame at a place is drawn directly, the second builds the layer, and from the
    // third on the layer is just copied. A picture that moves in every frame thus never pays for a
    // layer.
    if (!same) {
        held.still = false;
        held.drawn = QImage();
        drawOnto(painter, painter.transform());
        return;
    }
    if (!held.still) {
        // Set even when the area turns out empty, so a picture wholly outside the frame is not
        // measured again while it stays there.
        held.still = true;
        // The turned bounding box gets two pixels of room for smoothed edges, then is cut to the
        // frame so that a huge picture needs no larger layer.
        const QRect area = (turn * painter.transform()).mapRect(down).toAlignedRect().adjusted(-2, -2, 2, 2)
            & QRect(QPoint(0, 0), painter.device() ? QSize(painter.device()->width(), painter.device()->height()) : QSize());
        if (!area.isEmpty()) {
            held.drawn = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
            held.drawn.fill(Qt::transparent);
            QPainter layer(&held.drawn);
            layer.setRenderHints(painter.renderHints());
            // For an area starting at (30, 40) the layer draws everything shifted by (-30, -40),
            // and drawnAt puts it back.
            drawOnto(layer, painter.transform() * QTransform::fromTranslate(-area.x(), -area.y()));
            held.drawnAt = area.topLeft();
        }
    }
    if (held.drawn.isNull())
        return;
    painter.save();
    // The layer already holds device pixels with the turn and opacity applied; using either again
    // would apply it twice.
    painter.resetTransform();
    painter.setOpacity(1);
    painter.drawImage(held.drawnAt, held.drawn);
    painter.restore();
}

void ExportAnnotations::drawText(QPainter &painter, const OVSource &text, Held &held, double time,
                                 const QSizeF &surface)
{
    const auto *source = dynamic_cast<const OVTextSource *>(&text);
    if (!source)
        return;
    const annotations::TextPose pose = annotations::textPoseAt(text, time);
    if (!finite(pose.frame) || !(pose.opacity > 0))
        return;
    // The look is taken once per shown span, while the style and frame below are read anew for
    // each frame. The painter must persist because it holds the previous animation step.
    if (!held.text) {
        held.text = std::make_unique<TextFramePainter>();
        held.look = textLookOfSource(*source);
    }
    TextFramePainter::Text drawn;
    drawn.look = *held.look;
    drawn.style = annotations::drawnTextStyleOf(text);
    drawn.baseFrame = pose.frame;
    drawn.duration = text.duration();
    painter.save();
    painter.setOpacity(std::min(pose.opacity, 1.0));
    // Combined with the painter's own transform, not put in its place.
    painter.setTransform(pose.turn(surface.height()), true);
    held.text->paint(painter, surface, drawn, pose.t, m_canvasWidth, 1.0);
    painter.restore();
}

void ExportAnnotations::logOnce(const OVSource &source, const QString &error)
{
    // The set outlives clear and the end of a span, so a source is logged once in the lifetime of
    // this object.
    if (m_logged.contains(source.sourceID()))
        return;
    m_logged.insert(source.sourceID());
    qCWarning(lcExportAnnotations) << "annotation picture" << source.filePath() << "not drawn:" << error;
}
