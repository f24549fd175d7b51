/*
 * Turns one track's clips into the layers of a requested time. layersAt() finds the clip or
 * blending pair, has serveClips() give each a decoder, picks their frames and hands them to
 * layerOf(), which either places a frame directly or draws it through a transition view. The two
 * decoders last from frame to frame, so a clip stays in the slot it was first given even when its
 * role changes, while views are chosen by role.
 */
#include "app/export/ExportTrack.h"

#include "app/export/ExportClipDrawing.h"
#include "app/model/sources/OVSource.h"
#include "app/render/SourceDecoder.h"
#include "app/render/TrackWalk.h"
#include "app/render/gpu/TransitionRules.h"
#include "app/render/gpu/VAPixovaView.h"

#include <QtCore/QObject>

namespace {

// Slot 2k first serves the current clip; views by role: 2k draws the
// current clip, 2k + 1 the other one.
constexpr int kCurrentSlot = 0;
constexpr int kOtherSlot = 1;
constexpr int kCurrentView = 0;
constexpr int kOtherView = 1;
constexpr int kFitMode = 1;

} // namespace

ExportTrack::ExportTrack(int index, std::vector<std::shared_ptr<OVSource>> clips, const Settings &settings)
    : m_index(index), m_clips(std::move(clips)), m_settings(settings)
{
    // An unused slot holds an empty decoder, not a null pointer, so source() can be called on
    // either slot without a check; clean() keeps this true.
    for (auto &decoder : m_decoders) decoder = std::make_unique<SourceDecoder>();
}

ExportTrack::~ExportTrack()
{
    clean();
}

std::shared_ptr<OVSource> ExportTrack::slotClip(int slot) const
{
    return m_decoders[size_t(slot)]->source();
}

void ExportTrack::clean()
{
    for (auto &decoder : m_decoders) {
        decoder->clean();
        decoder = std::make_unique<SourceDecoder>();
    }
    for (auto &view : m_views) view.reset();
}

int ExportTrack::slotServing(const std::shared_ptr<OVSource> &clip) const
{
    // Needed because an empty decoder has a null source: without this test a null clip would match
    // a free slot.
    if (!clip) return -1;
    for (int slot = 0; slot < 2; ++slot)
        if (m_decoders[size_t(slot)]->source() == clip) return slot;
    return -1;
}

std::unique_ptr<SourceDecoder> ExportTrack::decoderFor(const std::shared_ptr<OVSource> &clip, double clipTime) const
{
    // Both ends are in clip time. A clip that starts at 4 s, lasts 10 s and first shows at 6 s
    // gets clipTime 2 and would run to 12; an export ending at 9 s cuts that to 9 - 4 = 5.
    double end = clipTime + clip->duration();
    const double last = m_settings.endTime - clip->transtionStartTime();
    if (end >= last) end = last;
    auto decoder = std::make_unique<SourceDecoder>(m_settings.fps, clip, clipTime, end, m_settings.filter);
    decoder->setOrbitIndex(m_index);
    return decoder;
}

// The current clip is settled first, since the other clip's slot is whichever one the current does
// not hold. If A in slot 0 blends with B in slot 1 and B then plays on alone, B keeps its decoder
// in slot 1, slot 0 is emptied, and the next clip goes there.
void ExportTrack::serveClips(const std::shared_ptr<OVSource> &current, double currentTime,
                             const std::shared_ptr<OVSource> &other, double otherTime)
{
    const auto servesNeither = [&](int slot) {
        const std::shared_ptr<OVSource> &served = m_decoders[size_t(slot)]->source();
        return !served || (served != current && served != other);
    };
    const auto replace = [&](int slot, std::unique_ptr<SourceDecoder> decoder) {
        m_decoders[size_t(slot)]->clean();
        m_decoders[size_t(slot)] = std::move(decoder);
    };
    if (slotServing(current) < 0) {
        // Slot 0 may still serve the other clip, whose decoder must survive; then slot 1 is taken.
        const int slot = servesNeither(kCurrentSlot) ? kCurrentSlot : kOtherSlot;
        replace(slot, decoderFor(current, currentTime));
    }
    if (other && slotServing(other) < 0) {
        const int slot = slotServing(current) == kCurrentSlot ? kOtherSlot : kCurrentSlot;
        replace(slot, decoderFor(other, otherTime));
    }
    if (!other) {
        const int slot = slotServing(current) == kCurrentSlot ? kOtherSlot : kCurrentSlot;
        // Skipped for a slot that is already empty, so a clip playing alone does not make a new
        // decoder on each frame.
        if (m_decoders[size_t(slot)]->source()) replace(slot, std::make_unique<SourceDecoder>());
    }
}

std::shared_ptr<VAPixovaView> ExportTrack::viewAt(int index)
{
    std::shared_ptr<VAPixovaView> &view = m_views[size_t(index)];
    if (!view) {
        view = VAPixovaView::create(m_settings.canvas);
        if (view) {
            view->setIsProcessImage(true);
            view->setOrbitIndex(quint64(m_index));
        }
    }
    return view;
}

ExportLayer ExportTrack::layerOf(const OVSource &clip, const QImage &frame, bool opaque, const ItemBox &box,
                                 int viewIndex, int type, double aspect)
{
    const QSizeF canvas(m_settings.canvas);
    const QPointF center = box.centerAspect(canvas);
    const double zoom = box.scaleAspect(canvas);
    ExportLayer layer;
    layer.opacity = box.opacity;
    // A transition that only weakens what the display would draw (the
    // cross-fade) is that weight on the frame laid directly: no pass through
    // the view and no read-back.
    if (const std::optional<float> weight = TransitionRules::displayWeight(quint64(quint32(type)), aspect)) {
        layer.image = frame;
        layer.target = ExportClipDrawing::placedRect(m_settings.canvas, QSizeF(frame.size()), clip.baseFrame().size(),
                                                     center, zoom);
        // Keyed opacity 0.8 at weight 0.5 gives 0.4; below 1, the layer no longer counts as
        // covering the frame, even when opaque.
        layer.opacity *= double(*weight);
        layer.opaque = opaque;
        return layer;
    }
    const std::shared_ptr<VAPixovaView> view = viewAt(viewIndex);
    // This layer has a null image, which ExportFrameLayers::compose() skips.
    if (!view) return layer;
    view->setIsExport(true);
    view->setSourceSize(clip.baseFrame().size());
    view->setFillMode(kFitMode); // lays the frame again for this clip's base size
    view->setCenterAspect(center);
    view->setScalAspect(QPointF(zoom, zoom));
    view->setTransitionType(type);
    view->setAspect(aspect);
    layer.image = ExportClipDrawing::throughView(view, frame);
    // The view was given the placement, so its drawing is laid at its own size; opaque keeps its
    // default false, so the layer is never taken as covering those below.
    layer.target = QRectF(QPointF(0, 0), QSizeF(layer.image.size()));
    return layer;
}

// Missing and Failed leave `layers` as it was; Ready may add nothing, as when no clip plays at
// `time`.
ExportTrack::Status ExportTrack::layersAt(double time, std::vector<ExportLayer> &layers)
{
    const TrackWalkResult walked = TrackWalk::walk(m_clips, time);
    if (!walked.hasCurrent()) return Status::Ready;
    const std::shared_ptr<OVSource> &current = m_clips[size_t(walked.current)];
    const std::shared_ptr<OVSource> other = walked.hasNext() ? m_clips[size_t(walked.next)] : nullptr;
    serveClips(current, time - current->transtionStartTime(), other,
               other ? time - other->transtionStartTime() : 0.0);

    // Checked before picking, so a clip that cannot be read ends as Failed rather than as a frame
    // still to come.
    for (const auto &decoder : m_decoders) {
        if (decoder->isFailed()) {
            m_failedFile = decoder->source()->filePath();
            return Status::Failed;
        }
    }
    // Each clip's frame: the current clip's, then the other's.
    QImage frames[2];
    bool opaque[2] = {false, false};
    bool missing = false;
    const std::shared_ptr<OVSource> clips[2] = {current, other};
    for (int which = 0; which < 2; ++which) {
        const int slot = slotServing(clips[which]);
        if (slot < 0) continue;
        SourceDecoder &decoder = *m_decoders[size_t(slot)];
        bool error = false;
        // The decoder is asked in project time, though its range was given in clip time. Both
        // clips are asked even when the first has no frame yet.
        frames[which] = decoder.pickThumbnailAtTime(time, &error, nullptr);
        opaque[which] = decoder.isOpaque();
        missing = missing || error;
    }
    if (missing) return Status::Missing;

    const bool hasOther = other != nullptr;
    const bool running = walked.progress < 1;
    const int currentType =
        running ? TransitionRules::preTransitionType(true, hasOther, walked.transitionType, walked.progress) : 0;
    const double currentAspect =
        running ? TransitionRules::preAspect(true, hasOther, walked.transitionType, walked.progress) : 1.0;
    const QRectF canvas(QPointF(0, 0), QSizeF(m_settings.canvas));
    // The other clip shows only together with the current one, and goes in first so that the
    // current one lies over it.
    if (other && !frames[1].isNull() && !frames[0].isNull()) {
        const int otherType =
            running ? TransitionRules::nextTransitionType(true, true, walked.transitionType, walked.progress) : 0;
        const double otherAspect =
            running ? TransitionRules::nextAspect(true, true, walked.transitionType, walked.progress) : 1.0;
        const ItemBox box = ItemBox::placeAt(*other, time, canvas, 1.0f);
        layers.push_back(layerOf(*other, frames[1], opaque[1], box, kOtherView, otherType, otherAspect));
    }
    if (!frames[0].isNull()) {
        const ItemBox box = ItemBox::placeAt(*current, time, canvas, 1.0f);
        layers.push_back(layerOf(*current, frames[0], opaque[0], box, kCurrentView, currentType, currentAspect));
    }
    return Status::Ready;
}
