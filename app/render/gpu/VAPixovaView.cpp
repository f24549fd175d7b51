/*
 * Settings gather under one mutex, with the transition type in an atomic beside it, and a draw
 * copies them out whole before it touches the GPU. The chain hands over a framebuffer, which is
 * held locked, and then announces the frame; that announcement and a later redraw both end in
 * drawFrame on the processing queue. drawFrame picks a program, maps the input through the lookup
 * table if there is one, draws, reads the result back and stores it with its settings under the
 * mutex. Readers take that stored picture from there, and it is flipped only when someone asks for
 * it upright.
 */
#include "app/render/gpu/VAPixovaView.h"

#include "app/render/gpu/PixovaViewGeometry.h"
#include "app/render/gpu/TransitionRules.h"
#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFramebuffer.h"
#include "platform/gpu/PixovaFramebufferCache.h"
#include "platform/gpu/PixovaGLProgram.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/gpu/PixovaShaderFiles.h"
#include "platform/gpu/ProcessingQueue.h"

#include <QtOpenGL/QOpenGLFunctions_3_2_Core>

using platform::gpu::PixovaContext;
using platform::gpu::PixovaFramebuffer;
using platform::gpu::PixovaGLProgram;
using platform::gpu::performOnProcessingQueueSync;

namespace {

// The whole view: the frame is placed by the shaders, not by the vertices.
const float kFullViewQuad[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
// The whole input, as the lookup pass reads it.
const float kWholeTexture[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
// The two samplers need different units because the table and the frame are bound together during
// one draw.
constexpr unsigned kInputTextureUnit = 4;
constexpr unsigned kLookupTextureUnit = 5;

// Binds `texture` on `unit` as the program's sampler `uniform`.
void bindSampler(QOpenGLFunctions_3_2_Core *gl, PixovaGLProgram &program, const QByteArray &uniform, unsigned unit,
                 unsigned texture)
{
    // glUniform1i writes to the program in use, so the caller must have called use() on it first.
    // The unit stays active afterwards: a later glBindTexture(GL_TEXTURE_2D, 0) clears only the
    // unit bound last.
    gl->glActiveTexture(GL_TEXTURE0 + unit);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glUniform1i(program.uniformIndex(uniform), GLint(unit));
}

// The display shader that also maps each fragment through a lookup table.
QString displayLookupShader()
{
    // GLSL wants the #version line ahead of everything else, so the define goes in just after the
    // first line break. With a first line of 12 characters the break is at index 12 and the define
    // starts at 13. A source without a line break gives an empty string.
    QString source = platform::gpu::PixovaShaderFiles::source(QStringLiteral("Transition0.fsh"));
    const qsizetype endOfVersion = source.indexOf(QLatin1Char('\n'));
    if (endOfVersion < 0) return {};
    return source.insert(endOfVersion + 1, QStringLiteral("#define LOOKUP_TABLE\n"));
}

} // namespace

// Two steps, because commonInit calls weak_from_this, which gives a usable pointer only once a
// shared_ptr owns the view; in the constructor it would be empty. The constructor is private, so
// make_shared cannot reach it.
std::shared_ptr<VAPixovaView> VAPixovaView::create(QSize frameSize)
{
    std::shared_ptr<VAPixovaView> view(new VAPixovaView(frameSize));
    if (!view->commonInit()) return nullptr;
    return view;
}

VAPixovaView::VAPixovaView(QSize frameSize) : m_frameSize(frameSize) {}

// Can run on the owner's thread or on the processing queue: a queued task that has locked its weak
// pointer may be the last to hold the view.
VAPixovaView::~VAPixovaView()
{
    // Nothing else holds the view: no draw of it is on its way. Its GPU
    // objects go on the queue; nothing here waits.
    m_source.reset();
    // Pairs with the lock taken in setInputFramebuffer.
    if (m_inputFramebuffer) m_inputFramebuffer->unlock();
    m_inputFramebuffer.reset();
    m_displayFramebuffer.reset();
    m_lookupTexture.reset();
    m_lookedUpFramebuffer.reset();
    for (auto &program : m_programs) program.reset();
    m_displayLookupProgram.reset();
    m_lookupProgram.reset();
    // The context goes last, after the view has let go of the programs and framebuffers made in
    // it. It is null when commonInit could not make one.
    if (m_context) PixovaContext::sharedImageProcessingContext().releaseContext(m_context);
}

bool VAPixovaView::commonInit()
{
    // Made here, on the owner's thread: no first draw waits for a context.
    m_context = platform::gpu::PixovaOpenGLContext::create();
    if (!m_context) return false;
    // The display program is linked ahead of the first frame.
    const std::weak_ptr<VAPixovaView> weak = weak_from_this();
    // The task holds only a weak pointer, so a view dropped early is not kept alive for it.
    platform::gpu::performOnProcessingQueueAsync([weak] {
        if (const auto view = weak.lock(); view && view->bindOwnContext()) view->programForType(0);
    });
    return true;
}

bool VAPixovaView::bindOwnContext() { return m_context->makeCurrent(); }

// A program that is already linked is returned as it is. On failure the caller's slot stays null,
// so the next draw that needs the program tries again.
std::shared_ptr<PixovaGLProgram> VAPixovaView::programForFragmentShader(const QString &fragmentShader)
{
    std::shared_ptr<PixovaGLProgram> program = PixovaContext::sharedImageProcessingContext().programForVertexShaderString(
        *m_context, platform::gpu::PixovaShaderFiles::vertexShader(), fragmentShader);
    if (!program->isInitialized() && !program->link()) return nullptr;
    return program;
}

// Returns the slot itself, not a copy; the array never moves, so drawFrame may keep one slot's
// reference while another slot is filled.
const std::shared_ptr<PixovaGLProgram> &VAPixovaView::programForType(quint64 type)
{
    // The comparison is unsigned, so a negative type lands in slot 0 too: -1 was stored as
    // 4294967295, which is past the last type.
    const size_t index = type < quint64(TransitionRules::kTypeCount) ? size_t(type) : 0;
    std::shared_ptr<PixovaGLProgram> &program = m_programs[index];
    if (!program) program = programForFragmentShader(fragmentShaderStringForTransitionType(int(index)));
    return program;
}

QString VAPixovaView::fragmentShaderStringForTransitionType(int type)
{
    // Both -1 and kTypeCount read Transition0.fsh, in step with the slot programForType picks for
    // them.
    const int shown = type >= 1 && type < TransitionRules::kTypeCount ? type : 0;
    return platform::gpu::PixovaShaderFiles::source(QStringLiteral("Transition%1.fsh").arg(shown));
}

void VAPixovaView::setTransitionType(int type, std::function<void()> ready)
{
    // Going through quint32 keeps a negative type from being sign-extended to 64 bits.
    const auto stored = quint64(quint32(type));
    // The exchange returns the earlier type, so setting the same type again queues nothing, unless
    // a completion is given: that must still be called, after the work already queued.
    if (m_transitionType.exchange(stored) == stored && !ready) return;
    const std::weak_ptr<VAPixovaView> weak = weak_from_this();
    platform::gpu::performOnProcessingQueueAsync([weak, stored, ready = std::move(ready)] {
        // Type 0 needs no work here: commonInit has queued the display program, and drawFrame
        // links it if it is still missing.
        if (const auto view = weak.lock(); view && stored != 0 && view->bindOwnContext()) view->programForType(stored);
        // Called even when the view is gone or the program did not link, so a caller waiting for
        // it is not left hanging.
        if (ready) ready();
    });
}

bool VAPixovaView::hasTransitionProgram() const
{
    bool ready = false;
    // m_programs belongs to the queue, so it is read there. Capturing by reference works because
    // the call returns only after the block has run.
    performOnProcessingQueueSync([&] {
        const quint64 type = m_transitionType;
        const size_t index = type < quint64(TransitionRules::kTypeCount) ? size_t(type) : 0;
        ready = type != 0 && m_programs[index] != nullptr;
    });
    return ready;
}

void VAPixovaView::prepareTransitionType(int type)
{
    if (type < 1 || type >= TransitionRules::kTypeCount) return;
    const std::weak_ptr<VAPixovaView> weak = weak_from_this();
    platform::gpu::performOnProcessingQueueAsync([weak, type] {
        const auto view = weak.lock();
        if (!view || !view->bindOwnContext()) return;
        const auto &program = view->programForType(quint64(type));
        // Before the first draw there is no framebuffer to draw into, and the type's program is
        // then only linked.
        if (!program || !view->m_inputFramebuffer || !view->m_displayFramebuffer) return;
        view->m_displayFramebuffer->activateFramebuffer();
        program->use();
        QOpenGLFunctions_3_2_Core *gl = view->m_context->functions();
        // These are the values of the current type, not of the one being readied; the pixel drawn
        // with them is cleared by the next draw.
        view->setUniforms(*program, view->drawSettings());
        bindSampler(gl, *program, QByteArrayLiteral("inputImageTexture"), kInputTextureUnit,
                    view->m_inputFramebuffer->texture());
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(0, 0, 1, 1);
        view->m_context->drawQuad(kFullViewQuad, {kWholeTexture});
        // The scissor test is context state and also limits glClear: left on, the next draw would
        // clear a single pixel.
        gl->glDisable(GL_SCISSOR_TEST);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    });
}

// Takes m_mutex, which is not recursive, so it must not be called with the mutex held. Pixels and
// vertices are worked out from one locked copy, so a resize cannot slip in between them.
VAPixovaView::DrawSettings VAPixovaView::drawSettings() const
{
    std::lock_guard lock(m_mutex);
    DrawSettings settings = m_settings;
    settings.transitionType = m_transitionType;
    settings.pixels = (m_hasSuperview ? QSizeF(m_recordedPixels) : QSizeF(m_frameSize)).toSize();
    const QSizeF input = PixovaViewGeometry::rotatedSize(settings.frameSize, settings.inputRotation);
    settings.imageVertices =
        PixovaViewGeometry::imageVertices(QSizeF(settings.pixels), input, settings.sourceSize, settings.fillMode, {});
    return settings;
}

std::optional<VAPixovaView::DrawSettings> VAPixovaView::drawnSettings() const
{
    std::lock_guard lock(m_mutex);
    return m_drawnSettings;
}

void VAPixovaView::setLookupTable(const QImage &table, float intensity)
{
    std::lock_guard lock(m_mutex);
    m_lookupTableImage = table;
    // Key and picture change under one lock, which lets lookupTexture tell by the key alone
    // whether the picture is still the one a draw asked for. A copy of the same QImage has the
    // same key, so setting it again, or changing only the intensity, causes no new upload.
    m_settings.lookupTable = table.isNull() ? 0 : table.cacheKey();
    m_settings.lookupIntensity = intensity;
}

QSizeF VAPixovaView::inputImageSize() const
{
    std::lock_guard lock(m_mutex);
    return PixovaViewGeometry::rotatedSize(m_settings.frameSize, m_settings.inputRotation);
}

QSizeF VAPixovaView::sizeInPixels() const
{
    std::lock_guard lock(m_mutex);
    return m_hasSuperview ? QSizeF(m_recordedPixels) : QSizeF(m_frameSize);
}

// Only chooses which size counts, the recorded pixels or the frame size; no redraw is queued here.
void VAPixovaView::setHasSuperview(bool shown)
{
    std::lock_guard lock(m_mutex);
    m_hasSuperview = shown;
}

void VAPixovaView::reshape(QSize pixels)
{
    {
        std::lock_guard lock(m_mutex);
        // The lock ends with this block, before the purge and the redraw. An unchanged size stops
        // here, so repeated resize events cost no draw.
        if (pixels == m_recordedPixels) return;
        m_recordedPixels = pixels;
    }
    // Frames of the old size will not be asked for again: the pool lets
    // go of this context's free framebuffers before the new size fills it.
    PixovaContext::sharedFramebufferCache().purgeFramebuffersOfContext(m_context->identifier());
    redraw();
}

void VAPixovaView::setInputSize(QSize size, int)
{
    // An empty size is ignored and the last usable one stays in force.
    if (size.width() < 1 || size.height() < 1) return;
    std::lock_guard lock(m_mutex);
    m_settings.frameSize = QSizeF(size);
}

void VAPixovaView::setInputFramebuffer(const std::shared_ptr<PixovaFramebuffer> &framebuffer, int)
{
    // A frame stays locked until the next replaces it or the view goes, which is what lets redraw
    // draw it again. A null framebuffer just lets go of the held one.
    if (m_inputFramebuffer) m_inputFramebuffer->unlock();
    m_inputFramebuffer = framebuffer;
    if (m_inputFramebuffer) m_inputFramebuffer->lock();
}

void VAPixovaView::newFrameReadyAtTime(double, int)
{
    // Sent on the processing queue by the chain.
    performOnProcessingQueueSync([this] { drawFrame(); });
}

void VAPixovaView::redraw(std::function<void()> drawn)
{
    const std::weak_ptr<VAPixovaView> weak = weak_from_this();
    platform::gpu::performOnProcessingQueueAsync([weak, drawn = std::move(drawn)] {
        if (const auto view = weak.lock()) view->drawFrame();
        // Called also when the view is gone or drawFrame returned without drawing.
        if (drawn) drawn();
    });
}

void VAPixovaView::drawFrame()
{
    if (!bindOwnContext()) return;
    // The one copy this whole draw works from; setters may change m_settings meanwhile without
    // affecting it.
    const DrawSettings settings = drawSettings();
    // Type 0 reads its slot without linking, because the plain display program may not be needed:
    // with a table, the lookup variant takes its place.
    const std::shared_ptr<PixovaGLProgram> &transition =
        settings.transitionType != 0 ? programForType(settings.transitionType) : m_programs[0];
    // A transition whose program did not link is shown through the display shader instead of
    // leaving the view without a picture.
    const bool displays = TransitionRules::drawsAsDisplay(settings.transitionType, settings.aspect) || !transition;
    const PixovaFramebuffer *table = lookupTexture(settings);
    if (table && displays && !m_displayLookupProgram) m_displayLookupProgram = programForFragmentShader(displayLookupShader());
    const std::shared_ptr<PixovaGLProgram> &program =
        !displays ? transition : table ? m_displayLookupProgram : programForType(0);
    const QSize pixels = settings.pixels;
    // Leaving here keeps the last picture and its settings, and the frame handler is not called.
    if (!program || !m_inputFramebuffer || pixels.isEmpty()) return;
    // Made anew only when the pixel size changes. The view owns it for as long as it needs it, so
    // its reference counting is switched off.
    if (!m_displayFramebuffer || m_displayFramebuffer->size() != pixels) {
        m_displayFramebuffer = PixovaFramebuffer::create(m_context, pixels);
        m_displayFramebuffer->disableReferenceCounting();
    }
    // A transition reads the frame as the look made it.
    const unsigned input = table && !displays ? lookedUpInputTexture(*table, settings.lookupIntensity)
                                              : m_inputFramebuffer->texture();
    // Has to follow lookedUpInputTexture, which activates a framebuffer and a program of its own.
    m_displayFramebuffer->activateFramebuffer();
    program->use();
    QOpenGLFunctions_3_2_Core *gl = m_context->functions();
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // One quad over the cleared framebuffer: (ONE, ONE_MINUS_SRC_ALPHA)
    // over transparent black is the source itself, so blending is left off
    // (the renderer then never reads the framebuffer back in).
    setUniforms(*program, settings);
    if (table && displays) {
        bindSampler(gl, *program, QByteArrayLiteral("lookupTable"), kLookupTextureUnit, table->texture());
        gl->glUniform1f(program->uniformIndex(QByteArrayLiteral("lookupIntensity")), settings.lookupIntensity);
    }
    // Bound after the table, so the input's unit is the active one when the texture is unbound
    // below.
    bindSampler(gl, *program, QByteArrayLiteral("inputImageTexture"), kInputTextureUnit, input);
    // The display shader draws nothing outside the frame, which the clear
    // has left transparent already: only the frame's pixels are shaded.
    const std::optional<QRect> frame =
        displays
            ? PixovaViewGeometry::framePixels(pixels, PixovaViewGeometry::scal(settings.imageVertices),
                                              settings.scalAspect, settings.centerAspect,
                                              PixovaViewGeometry::rotateImage(settings.inputRotation))
            : std::nullopt;
    if (frame) {
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(frame->x(), frame->y(), frame->width(), frame->height());
    }
    const auto coordinates = PixovaViewGeometry::textureCoordinatesForRotation(settings.inputRotation);
    // Without coordinates for the rotation, or with an empty frame rectangle, nothing is drawn and
    // the cleared, transparent picture is read back.
    if (coordinates && (!frame || !frame->isEmpty())) m_context->drawQuad(kFullViewQuad, {coordinates->data()});
    if (frame) gl->glDisable(GL_SCISSOR_TEST);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    // Read straight into the form the widget paints, premultiplied ARGB32;
    // whoever shows it first turns it upright, off this queue.
    QImage picture = m_displayFramebuffer->newARGB32ImageFromFramebufferContents();
    std::function<void()> drawn;
    {
        std::lock_guard lock(m_mutex);
        m_shownImage = std::move(picture);
        m_shownUpright = false;
        m_drawnSettings = settings;
        // Copied under the lock but called after it, so the handler can call shownImage or change
        // the handler without locking up on m_mutex.
        drawn = m_frameDrawnHandler;
    }
    if (drawn) drawn();
}

const PixovaFramebuffer *VAPixovaView::lookupTexture(const DrawSettings &settings)
{
    if (settings.lookupTable == 0) return nullptr;
    // Removing the table does not drop the texture, so setting the same one again finds it still
    // uploaded.
    if (m_lookupTexture && m_uploadedLookupTable == settings.lookupTable) return m_lookupTexture.get();
    QImage table;
    {
        std::lock_guard lock(m_mutex);
        // The table may have changed again since the settings were read:
        // the next draw takes the newer one.
        if (m_settings.lookupTable != settings.lookupTable) return nullptr;
        table = m_lookupTableImage;
    }
    m_lookupTexture = PixovaFramebuffer::create(m_context, table.size(), {}, true);
    m_lookupTexture->disableReferenceCounting();
    m_lookupTexture->uploadImage(table);
    m_uploadedLookupTable = settings.lookupTable;
    return m_lookupTexture.get();
}

unsigned VAPixovaView::lookedUpInputTexture(const PixovaFramebuffer &table, float intensity)
{
    if (!m_lookupProgram)
        m_lookupProgram = PixovaContext::sharedImageProcessingContext().programForVertexShaderString(
            *m_context, platform::gpu::PixovaShaderFiles::twoInputVertexShader(),
            platform::gpu::PixovaShaderFiles::source(QStringLiteral("Lookup.fsh")));
    // When the lookup does not link, the transition gets the input frame unmapped.
    if (!m_lookupProgram->isInitialized() && !m_lookupProgram->link()) return m_inputFramebuffer->texture();
    // The pass keeps the input's own size rather than the view's, so the transition can read the
    // result just as it would read the input.
    const QSize size = m_inputFramebuffer->size();
    if (!m_lookedUpFramebuffer || m_lookedUpFramebuffer->size() != size) {
        m_lookedUpFramebuffer = PixovaFramebuffer::create(m_context, size);
        m_lookedUpFramebuffer->disableReferenceCounting();
    }
    m_lookedUpFramebuffer->activateFramebuffer();
    m_lookupProgram->use();
    QOpenGLFunctions_3_2_Core *gl = m_context->functions();
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    bindSampler(gl, *m_lookupProgram, QByteArrayLiteral("inputImageTexture2"), kLookupTextureUnit, table.texture());
    gl->glUniform1f(m_lookupProgram->uniformIndex(QByteArrayLiteral("intensity")), intensity);
    bindSampler(gl, *m_lookupProgram, QByteArrayLiteral("inputImageTexture"), kInputTextureUnit,
                m_inputFramebuffer->texture());
    // One set of coordinates for each of the two inputs.
    m_context->drawQuad(kFullViewQuad, {kWholeTexture, kWholeTexture});
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return m_lookedUpFramebuffer->texture();
}

// The program must be in use already, since glUniform calls act on the current one.
void VAPixovaView::setUniforms(PixovaGLProgram &program, const DrawSettings &settings)
{
    QOpenGLFunctions_3_2_Core *gl = m_context->functions();
    const auto location = [&program](const char *name) { return program.uniformIndex(QByteArray(name)); };
    const QSizeF pixels(settings.pixels);
    // Taken from the same vertices as the scissor rectangle in drawFrame, so both place the frame
    // alike.
    const QSizeF scal = PixovaViewGeometry::scal(settings.imageVertices);
    const float aspectValue = TransitionRules::aspectValue(settings.transitionType, settings.aspect);
    gl->glUniform4f(location("bgColor"), 1, 1, 1, 0);
    gl->glUniform2f(location("coordSize"), float(pixels.width()), float(pixels.height()));
    gl->glUniform1f(location("aspectValue"), aspectValue);
    gl->glUniform1i(location("aspectCount"), TransitionRules::aspectCount(aspectValue));
    gl->glUniform1f(location("blurRadius"), float(settings.blurRadius));
    gl->glUniform1f(location("interfaceOrientation"), float(settings.interfaceOrientation));
    gl->glUniform1i(location("rotateImage"), PixovaViewGeometry::rotateImage(settings.inputRotation));
    gl->glUniform1i(location("isProcessImage"), settings.isProcessImage ? 1 : 0);
    gl->glUniform2f(location("scalAspect"), float(settings.scalAspect.x()), float(settings.scalAspect.y()));
    gl->glUniform2f(location("scal"), float(scal.width()), float(scal.height()));
    gl->glUniform2f(location("centerAspect"), float(settings.centerAspect.x()), float(settings.centerAspect.y()));
}

namespace {

// The read-back's form: straight colour, the framebuffer's bottom row first.
QImage readBackForm(const QImage &shown, bool upright)
{
    if (shown.isNull()) return {};
    // An upright picture is flipped back, so the caller gets the same row order whether or not it
    // has been shown. The conversion also divides the colour by alpha: a premultiplied 51 at alpha
    // 51 becomes 255.
    return (upright ? shown.mirrored() : shown).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QImage VAPixovaView::cgImage() const
{
    std::lock_guard lock(m_mutex);
    return readBackForm(m_shownImage, m_shownUpright);
}

// Returns a reference to guarded state, so callers must copy it before they release m_mutex.
const QImage &VAPixovaView::uprightShownImage() const
{
    if (!m_shownUpright) {
        // Only the view holds a fresh read-back: it turns in place.
        m_shownImage = std::move(m_shownImage).mirrored();
        m_shownUpright = true;
    }
    return m_shownImage;
}

QImage VAPixovaView::shownImage() const
{
    std::lock_guard lock(m_mutex);
    return uprightShownImage();
}

QImage VAPixovaView::imageFromCurrentFramebufferWithOrientation()
{
    QImage shown;
    bool upright = true;
    {
        std::lock_guard lock(m_mutex);
        // The picture is moved out under the lock and converted after it, so a draw storing its
        // result does not wait for the conversion. The upright flag goes back to true, its value
        // for a view without a picture.
        shown = std::exchange(m_shownImage, QImage());
        upright = std::exchange(m_shownUpright, true);
        m_drawnSettings.reset();
    }
    return readBackForm(shown, upright);
}

// A draw that has already copied the earlier handler may still call that one once after this
// returns.
void VAPixovaView::setFrameDrawnHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_frameDrawnHandler = std::move(handler);
}
