#pragma once
// Builds and runs the filter chain of one clip:
//   input -> look filters -> per-clip adjustments -> crop -> output view
// (LookFilterLists), or, without an output view, a captured picture. The
// input is a still picture (setupWithImage) or the clip's movie
// (setupWithMovie). Every filter of the chain works in the output view's
// context (see below), so several chains can feed several views at once.
//
// A movie's frames on their way to an output view (VAPixovaView, which only
// samples its input texture) skip the chain's plain pass-through stages,
// which would only copy each frame; a lookup look that ends such a chain is
// handed to the view, which applies it in its own draw (one pass less).
// Other targets may read their input's
// pixels, which an uploaded frame's texture has no framebuffer for; a
// picture's chain keeps them too (its last stage is where the filtered
// picture is captured).
//
// Building and changing a chain. The chain's filters are made on the
// caller's thread (which does no GPU work) and connected inside one block
// on the processing queue, so a chain is swapped in between two frames: a
// frame already on its way is drawn by the old chain, the view keeps it
// until the new chain's first frame, and for a movie the frame shown last
// goes through the new chain at once. A look or adjustment change during
// playback is a new setup with the same movie. The chain works in the
// output view's context; without a view, in the context given, else the
// offscreen context the processing context keeps for such chains
// (handed to every stage).
//
// Waiting. The preview's forms (...Async, cleanFilter, processImage,
// processMovie) return at once and never wait for the GPU; a completion,
// when given, is called on the processing queue once the chain is
// connected (and a picture drawn). The forms that answer a picture
// (setupWithImage) wait for it: the export and tests use them.
//
// A chain without a view ends in captures, so the filters that would hand
// the frame back unchanged (the pass-through, adjustments at their neutral
// values) are left out of it; its last stage is the one to capture from.
//
// Held image. The filtered picture of the last waiting picture setup is
// held; while it is held, picture setups show it again through a
// pass-through filter instead of filtering the new picture (cleanImage
// drops it). A manager without a view must not hold an image when a
// picture setup starts.
//
// A manager is used from one thread at a time (the preview's main thread).

#include "app/render/gpu/LookFilterLists.h"

#include <QtGui/QImage>

#include <functional>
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
    using Completion = std::function<void()>;
    using PictureCompletion = std::function<void(QImage)>;

    explicit GPUFilterManager(std::shared_ptr<platform::gpu::PixovaInput> outputView = nullptr);
    ~GPUFilterManager();
    GPUFilterManager(const GPUFilterManager &) = delete;
    GPUFilterManager &operator=(const GPUFilterManager &) = delete;

    // The movie's frames run through the look and the clip's adjustments
    // into the output view; the owner asks the movie for frames. Returns
    // once the chain is connected.
    void setupWithMovie(const std::shared_ptr<VAPixovaMovie> &movie, int filterType, std::shared_ptr<OVSource> source);
    // The same with the chain made in `context` instead of the output
    // view's (the frames of a manager without a view are then captured from
    // the last stage in that context; the caller keeps the context alive).
    void setupWithMovie(const std::shared_ptr<VAPixovaMovie> &movie, int filterType, std::shared_ptr<OVSource> source,
                        const std::shared_ptr<platform::gpu::PixovaOpenGLContext> &context);
    // The same, returning at once; `completion` once the chain is connected.
    void setupWithMovieAsync(const std::shared_ptr<VAPixovaMovie> &movie, int filterType,
                             std::shared_ptr<OVSource> source, Completion completion = {});
    // Renders the picture once through the chain and returns the filtered
    // picture (held, see above); null for a null picture or when no frame
    // could be captured.
    QImage setupWithImage(const QImage &image, int filterType, std::shared_ptr<OVSource> source);
    // The same with the chain made in `context` instead of the output view's.
    QImage setupWithImage(const QImage &image, int filterType, std::shared_ptr<OVSource> source,
                          const std::shared_ptr<platform::gpu::PixovaOpenGLContext> &context);
    // The picture (or the held image, through a pass-through) drawn through
    // the chain into the output view, returning at once; nothing is
    // captured or held. `completion` once the picture has been drawn.
    void setupWithImageAsync(const QImage &image, int filterType, std::shared_ptr<OVSource> source,
                             Completion completion = {});
    // A picture through a clip's look and adjustments without a view, in
    // the offscreen context of such chains: `completion` gets the filtered
    // picture on the processing queue (null when none could be captured).
    // Returns at once; nothing is kept.
    static void filterImageAsync(const QImage &image, int filterType, std::shared_ptr<OVSource> source,
                                 PictureCompletion completion);

    // The look's filters and the clip's filters.
    static LookStages filterListWithFilterType(int filterType);
    static LookStages filterListWithSource(const OVSource *source);

    // Disconnects the chain from the view and lets go of the inputs (the
    // movie's decoding ends) between two frames, returning at once; the
    // held image stays.
    void cleanFilter();
    void cleanImage() { m_image = QImage(); }
    // Sends the picture of a picture chain with a view through it again.
    void processImage();
    // Sends the movie's frame shown last through the chain again (nothing
    // before its first frame); returns at once.
    void processMovie();

    const std::shared_ptr<platform::gpu::PixovaInput> &outputView() const { return m_outputView; }
    const std::shared_ptr<OVSource> &source() const { return m_source; }
    const QImage &image() const { return m_image; }
    const std::shared_ptr<VAPixovaMovie> &firstMovie() const { return m_firstMovie; }
    const std::shared_ptr<platform::gpu::PixovaPicture> &firstPicture() const { return m_firstPicture; }
    // The stages between the input and the view, in order.
    const LookStages &stages() const { return m_stages; }

private:
    // What a chain is made of: its input, its stages and the shadow look's
    // overlay picture.
    struct Chain {
        std::shared_ptr<platform::gpu::PixovaOutput> input;
        LookStages stages;
        std::shared_ptr<platform::gpu::PixovaPicture> overlay;
    };

    // The look, the adjustments and, for the shadow look on a picture of
    // that size, the overlay blend (in m_overlayPicture); each stage is
    // handed `context` when one is given.
    LookStages buildStages(int filterType, QSize overlaySize,
                           const std::shared_ptr<platform::gpu::PixovaOpenGLContext> &context);
    // The context a chain without a view works in: the given one, else the
    // viewless one; null for a chain with a view (it works in the view's).
    std::shared_ptr<platform::gpu::PixovaOpenGLContext>
    chainContext(const std::shared_ptr<platform::gpu::PixovaOpenGLContext> &given) const;
    // The chain now held, which the members then let go of.
    Chain takeChain();
    void holdChain(const Chain &chain);
    // Processing queue: input -> stages -> view. With `skipPassThrough`
    // the plain pass-through stages are kept in the stage list but wired
    // around: they would only copy the frame.
    static void connectChain(const Chain &chain, const std::shared_ptr<platform::gpu::PixovaInput> &view,
                             bool skipPassThrough);
    // Processing queue: the chain's links cut.
    static void disconnectChain(const Chain &chain);
    void setupMovie(const std::shared_ptr<VAPixovaMovie> &movie, int filterType, std::shared_ptr<OVSource> source,
                    const std::shared_ptr<platform::gpu::PixovaOpenGLContext> &context, bool wait,
                    Completion completion);
    // The picture chain (the held image through a pass-through while one is
    // held), its stages handed the chain's context.
    Chain pictureChain(const QImage &image, int filterType,
                       const std::shared_ptr<platform::gpu::PixovaOpenGLContext> &context);

    std::shared_ptr<platform::gpu::PixovaInput> m_outputView;
    std::shared_ptr<OVSource> m_source;
    QImage m_image;
    std::shared_ptr<VAPixovaMovie> m_firstMovie;
    std::shared_ptr<platform::gpu::PixovaPicture> m_firstPicture;
    std::shared_ptr<platform::gpu::PixovaPicture> m_overlayPicture;
    LookStages m_stages;
};
