#pragma once
// The export frame decoder's filter on the GPU: a clip's frames go through
// the clip's look and adjustments (GPUFilterManager) offscreen and come back
// as premultiplied RGBA (QImage::Format_RGBA8888_Premultiplied), upright as
// they came in.
//
// Video frames. Each clip (per output view asked for) gets one chain: a
// movie input fed frame by frame, the look, the adjustments, and a capture
// at its end, in an OpenGL context of the chain's own. The chain is kept
// while the clip is exported and built again only when the look or an
// adjustment (crop included) changes; releaseClip, or the filter going,
// lets it go with its context.
//
// A picture clip's picture is filtered once through the still picture chain
// (the shadow look's overlay included), in a context made for it and
// released afterwards.
//
// Main thread only (the decoder's); the GL work runs on the processing queue.

#include "app/render/SourceFrameFilter.h"

#include <map>
#include <memory>
#include <utility>

class GPUSourceFrameFilter : public SourceFrameFilter {
public:
    GPUSourceFrameFilter();
    ~GPUSourceFrameFilter() override;
    GPUSourceFrameFilter(const GPUSourceFrameFilter &) = delete;
    GPUSourceFrameFilter &operator=(const GPUSourceFrameFilter &) = delete;

    // A null picture when no context can be made or nothing was captured.
    QImage filterPicture(const QImage &picture, qint32 filterType, const OVSource &source) override;
    QImage filterFrame(const QImage &frame, qint32 filterType, const OVSource &source, QObject *outputView) override;
    void releaseClip(const OVSource &source) override;

    // The chains kept now, and how many were built so far.
    int chainCount() const { return int(m_chains.size()); }
    int chainsBuilt() const { return m_chainsBuilt; }

private:
    struct Chain;
    using Key = std::pair<const QObject *, const OVSource *>;

    std::map<Key, std::unique_ptr<Chain>> m_chains;
    int m_chainsBuilt = 0;
};
