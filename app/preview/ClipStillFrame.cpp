/*
 * Turns a clip's raw frame into the picture the overlay shows. Each entry point first decides
 * whether a pipeline pass is needed; a frame that needs none goes straight to the answer.
 * Otherwise the look and adjustments are applied first and, for video, the turn by orientation
 * comes last, on the filtered picture. The asynchronous forms post their answer to the main queue
 * on the short paths too, so a caller on the main thread never gets it inside its own call.
 */
#include "app/preview/ClipStillFrame.h"

#include "app/model/sources/Model.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/render/gpu/ClipAdjustments.h"
#include "app/render/gpu/GPUFilterManager.h"

#include "platform/gpu/ProcessingQueue.h"

using platform::gpu::performOnMainQueueAsync;

namespace {

// The look in force: the clip's filterType while its look switch is on.
int lookOf(const OVSource &clip)
{
    const OVSourceParameter *parameter = clip.parameter();
    return parameter && parameter->isSupportFilter() ? parameter->filterType() : 0;
}

bool isUsable(const QImage &frame) { return !frame.isNull() && frame.width() > 0 && frame.height() > 0; }

// The picture through the clip's look `look` and adjustments on the
// processing queue; `turn` makes the answer of the filtered picture on the
// main thread.
void filterAsync(const QImage &image, int look, const std::shared_ptr<OVSource> &clip,
                 std::function<QImage(const QImage &)> turn, ClipStillFrame::Answer answer)
{
    // The pipeline's callback only passes the result on; the turn and the answer both run in the
    // posted step. A null result skips the turn but is still answered, so the asker can stop
    // waiting.
    GPUFilterManager::filterImageAsync(image, look, clip, [turn = std::move(turn), answer = std::move(answer)](QImage filtered) {
        performOnMainQueueAsync([turn, answer, filtered = std::move(filtered)] {
            answer(filtered.isNull() ? QImage() : turn(filtered));
        });
    });
}

// No look, no crop, and adjustments at their neutral values (or their
// groups off): the pipeline would hand the frame back unchanged.
bool isNeutral(const OVSource &clip)
{
    // A group that is off counts as neutral whatever its values: contrast 1.2 forces a pass with
    // brightnessGroup on and none with it off. An adjustment added to the pipeline must be tested
    // here too, or still frames that use only that one would come out without it.
    const ClipAdjustments a = ClipAdjustments::fromSource(&clip);
    const bool hueNeutral = !a.hueGroup || (a.hue == 0 && a.saturation == 1 && a.exposure == 0);
    const bool brightnessNeutral = !a.brightnessGroup || (a.brightness == 0 && a.contrast == 1);
    return lookOf(clip) == 0 && a.cropType == 0 && hueNeutral && brightnessNeutral;
}

} // namespace

QImage ClipStillFrame::videoFrame(const QImage &frame, const std::shared_ptr<OVSource> &clip, qint32 orientation)
{
    if (!clip || !isUsable(frame))
        return {};
    // A neutral clip saves the pass but still needs the turn, as the frame comes in as decoded.
    if (isNeutral(*clip))
        return Model::image(frame, orientation);
    GPUFilterManager pipeline;
    const QImage filtered = pipeline.setupWithImage(frame, lookOf(*clip), clip);
    return filtered.isNull() ? QImage() : Model::image(filtered, orientation);
}

void ClipStillFrame::videoFrameAsync(const QImage &frame, const std::shared_ptr<OVSource> &clip, qint32 orientation,
                                     Answer answer)
{
    if (!clip || !isUsable(frame) || isNeutral(*clip)) {
        const QImage still = clip && isUsable(frame) ? Model::image(frame, orientation) : QImage();
        performOnMainQueueAsync([answer = std::move(answer), still] { answer(still); });
        return;
    }
    filterAsync(frame, lookOf(*clip), clip, [orientation](const QImage &filtered) { return Model::image(filtered, orientation); },
                std::move(answer));
}

void ClipStillFrame::pictureFrameAsync(const QImage &image, const std::shared_ptr<OVSource> &clip, Answer answer)
{
    const OVSourceParameter *parameter = clip ? clip->parameter() : nullptr;
    // Pictures are not tested for neutral values: with isSupportFilter on, even type 0 takes the
    // pass, and with it off the image is answered as it came. No orientation is applied on either
    // path.
    if (!clip || image.isNull() || !parameter || !parameter->isSupportFilter()) {
        const QImage still = clip ? image : QImage();
        performOnMainQueueAsync([answer = std::move(answer), still] { answer(still); });
        return;
    }
    filterAsync(image, parameter->filterType(), clip, [](const QImage &filtered) { return filtered; }, std::move(answer));
}
