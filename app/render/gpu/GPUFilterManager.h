#pragma once
// Builds and runs the filter chain of one clip:
//   input -> look filters -> per-clip adjustments -> crop -> output view
// (LookFilterLists), or, without an output view, a captured picture. The
// input is a still picture (setupWithImage) or the clip's movie
// (setupWithMovie). Every filter of the chain is made in the output view's
// context (without a view, the offscreen context that the processing
// context keeps for such chains), so several chains can feed several views
// at once.
//
// A movie's frames on their way to an output view (VAPixovaView, which only
// samples its input texture) skip the chain's plain pass-through stages,
// which would only copy each frame; a lookup look that ends such a chain is
// handed to the view, which applies it in its own draw (one pass less). Other targets may read their input's
// pixels, which an uploaded frame's texture has no framebuffer for; a
// picture's chain keeps them too (its last stage is where the filtered
// picture is captured).
//
// Building and changing a chain. A chain is made and connected inside one
// block on the processing queue, so it is swapped in between two frames:
// a frame already on its way is drawn by the old chain, the view keeps it
// until the new chain's first frame, and for a movie the frame shown last
// goes through the new chain at once. A look or adjustment change during
// playback is a new setupWithMovie with the same movie.
//
// A chain without a view ends in captures, so the filters that would hand
// the frame back unchanged (the pass-through, adjustments at their neutral
// values) are left out of it; its last stage is the one to capture from.
//
// Held image. The filtered picture of the last picture setup is held; while
// it is held, picture setups show it again through a pass-through filter
// instead of filtering the new picture (cleanImage drops it). A manager
// without a view must not hold an image when a picture setup starts.
//
// Setups run on one thread at a time (they point the processing context at
// the chain's context).

#include "app/render/gpu/LookFilterLists.h"

#include <QtGui/QImage>

#include <memory>

class OVSource;
class VAPixovaMovie;

namespace platform::gpu {
class PixovaInput;
class PixovaOpenGLContext;
class PixovaOutput;
class PixovaPicture;
} // namespace platform::gpu

class GPUFilterManager {
public:
    explicit GPUFilterManager(std::shared_ptr<platform::gpu::PixovaInput> outputView = nullptr);
    ~GPUFilterManager();
    GPUFilterManager(const GPUFilterManager &) = delete;
    GPUFilterManager &operator=(const GPUFilterManager &) = delete;

    // The movie's frames run through the look and the clip's adjustments
    // into the output view; the owner asks the movie for frames.
    void setupWithMovie(const std::shared_ptr<VAPixovaMovie> &movie, int filterType, std::shared_ptr<OVSource> source);
    // The same with the chain made in `context` instead of the output
    // view's (the frames of a manager without a view are then captured from
    // the last stage in that context; the caller keeps the context alive).
    void setupWithMovie(const std::shared_ptr<VAPixovaMovie> &movie, int filterType, std::shared_ptr<OVSource> source,
                        const std::shared_ptr<platform::gpu::PixovaOpenGLContext> &context);
    // Renders the picture once through the chain and returns the filtered
    // picture (held, see above); null for a null picture or when no frame
    // could be captured.
    QImage setupWithImage(const QImage &image, int filterType, std::shared_ptr<OVSource> source);
    // The same with the chain made in `context` instead of the output view's.
    QImage setupWithImage(const QImage &image, int filterType, std::shared_ptr<OVSource> source,
                          const std::shared_ptr<platform::gpu::PixovaOpenGLContext> &context);

    // The look's filters and the clip's filters, made in the processing
    // context's current context.
    static LookStages filterListWithFilterType(int filterType);
    static LookStages filterListWithSource(const OVSource *source);

    // Disconnects the chain from the view and lets go of the inputs (the
    // movie's decoding ends); the held image stays.
    void cleanFilter();
    void cleanImage() { m_image = QImage(); }
    // Sends the picture of a picture chain with a view through it again.
    void processImage();
    // Sends the movie's frame shown last through the chain again (nothing
    // before its first frame).
    void processMovie();

    const std::shared_ptr<platform::gpu::PixovaInput> &outputView() const { return m_outputView; }
    const std::shared_ptr<OVSource> &source() const { return m_source; }
    const QImage &image() const { return m_image; }
    const std::shared_ptr<VAPixovaMovie> &firstMovie() const { return m_firstMovie; }
    const std::shared_ptr<platform::gpu::PixovaPicture> &firstPicture() const { return m_firstPicture; }
    // The stages between the input and the view, in order.
    const LookStages &stages() const { return m_stages; }

private:
    // Points the processing context at the view's context (or none) and
    // answers the chain's context.
    std::shared_ptr<platform::gpu::PixovaOpenGLContext> chooseContext();
    // Processing queue: the look, the adjustments and, for the shadow look
    // on a picture of that size, the overlay blend.
    LookStages buildStages(int filterType, QSize overlaySize);
    // Processing queue: input -> stages -> view, replacing the old chain.
    // With `skipPassThrough` the plain pass-through stages are kept in the
    // stage list but wired around: they would only copy the frame.
    void connectChain(const std::shared_ptr<platform::gpu::PixovaOutput> &input, LookStages stages,
                      bool skipPassThrough = false);
    void disconnectChain();
    QImage renderPicture(const QImage &image, int filterType, bool filtered,
                         const std::shared_ptr<platform::gpu::PixovaOpenGLContext> &context);

    std::shared_ptr<platform::gpu::PixovaInput> m_outputView;
    std::shared_ptr<OVSource> m_source;
    QImage m_image;
    std::shared_ptr<VAPixovaMovie> m_firstMovie;
    std::shared_ptr<platform::gpu::PixovaPicture> m_firstPicture;
    std::shared_ptr<platform::gpu::PixovaPicture> m_overlayPicture;
    LookStages m_stages;
};
