/*
 * Sets up OpenGL in a fixed order: entry points, driver features, test overrides, painters,
 * limits, then the choice of painter and the textures. The feature flags settled in init answer
 * the canUse queries. The painters belong to this object; the global pointers only mirror them and
 * are null when a painter does not exist, which the selection and the forget calls rely on.
 * Terminate takes things down while the context is still usable.
 */
#include "graphics/Graphics.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "graphics/FontManager.h"
#include "graphics/FrameBufferManager.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Painter.h"
#include "graphics/TextureManager.h"
#include "graphics/gl/PainterOGL1.h"
#include "graphics/gl/PainterOGL2.h"
#include "platform/Platform.h"
#include "platform/PlatformWindow.h"

namespace
{

// Mesa's rasterizers on the processor, by the names they report
bool isSoftwareRenderer(const std::string& renderer)
{
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
}

} // namespace

Graphics g_graphics;
PainterOGL* g_ogl1Painter = nullptr;
PainterOGL* g_ogl2Painter = nullptr;

// Defined here because the header only declares PainterOGL, and a unique_ptr member needs the
// complete type to destroy it.
Graphics::Graphics() = default;
// Textures and shader programs that outlive it at exit (a fatal error ends the program without
// the terminates) find it not ok and no painter to tell, and leave the context alone.
Graphics::~Graphics()
{
    m_ok = false;
    g_ogl1Painter = nullptr;
    g_ogl2Painter = nullptr;
}

void Graphics::init()
{
    const std::string renderer = graphicsdriver::renderer();
    g_logger.info(stdext::format("GPU %s", renderer));
    // A software renderer keeps each frame's draws, tens of megabytes with many sprites, in
    // memory it frees once the frame is drawn: given back to the system, it would be faulted in
    // again every frame.
    if (isSoftwareRenderer(renderer)) g_platform.keepFreedMemory(256);
    g_logger.info(stdext::format("OpenGL %s", graphicsdriver::version()));

    const std::string error = graphicsdriver::loadEntryPoints();
    if (!error.empty()) g_logger.fatal(stdext::format("Unable to init GLEW: %s", error));

    // The overrides below only take features away, never add one, and must be applied before the
    // painters are made, since openGL20 decides whether there is a shader painter.
    m_features = graphicsdriver::readFeatures();
    if (m_overrides.withoutOpenGL2 || m_overrides.withoutShaders) m_features.openGL20 = false;
    if (m_overrides.withoutShaders)
        m_features.vertexProgram = m_features.vertexShader = m_features.fragmentShader = false;
    if (m_overrides.withoutNonPowerOfTwoTextures) m_features.nonPowerOfTwoTextures = false;
    if (m_overrides.extFramebufferOnly || m_overrides.withoutFramebufferObjects)
        m_features.arbFramebufferObject = false;
    if (m_overrides.withoutFramebufferObjects) m_features.extFramebufferObject = false;
    // With both kinds present the ARB entry points stay. Clearing only the ARB flag above is thus
    // enough to force the EXT ones.
    if (m_features.extFramebufferObject && !m_features.arbFramebufferObject)
        graphicsdriver::useExtFramebufferEntryPoints();

    m_ogl1Painter = std::make_unique<PainterOGL1>();
    g_ogl1Painter = m_ogl1Painter.get();
    if (m_features.openGL20) {
        m_ogl2Painter = std::make_unique<PainterOGL2>();
        g_ogl2Painter = m_ogl2Painter.get();
    }

    graphicsdriver::setBlending(true);

    m_maxTextureSize = m_overrides.maxTextureSize > 0 ? m_overrides.maxTextureSize : graphicsdriver::maxTextureSize();
    const Size display = m_overrides.displaySize.width() >= 0 ? m_overrides.displaySize : g_window->getDisplaySize();
    // A texture must be able to cover the whole display: with a limit of 1024, a 1920 x 1080
    // display gives false, and canCacheBackbuffer with it.
    m_cacheBackbuffer = m_maxTextureSize >= display.width() && m_maxTextureSize >= display.height();

    m_alphaBits = graphicsdriver::alphaBits();
    m_ok = true;
    selectPainterEngine(m_preferredPainterEngine);
    g_textures.init();
}

void Graphics::terminate()
{
    // Fonts, frame buffers and textures go while m_ok is still true, as a frame buffer deletes its
    // driver object only then.
    g_fonts.terminate();
    g_framebuffers.terminate();
    g_textures.terminate();
    // Cleared before the painter is destroyed, so that forgetTexture and forgetShaderProgram skip
    // it from here on.
    g_ogl2Painter = nullptr;
    m_ogl2Painter.reset();
    g_ogl1Painter = nullptr;
    m_ogl1Painter.reset();
    m_ok = false;
    g_painter = nullptr;
}

void Graphics::resize(const Size& size)
{
    m_viewportSize = size;
    // Both painters are told, so a later switch of engine finds the right resolution.
    forEachPainter([&](PainterOGL& painter) { painter.setResolution(size); });
}

// Looks for a candidate that matches the request and notes the other painter as a fallback.
// EngineAny prefers OpenGL 2. Asking for EngineOpenGL2 when only the fixed-function painter exists
// selects that one and returns false: a painter is current all the same, but not the one wanted.
bool Graphics::selectPainterEngine(PainterEngine engine)
{
    Painter* candidate = nullptr;
    Painter* fallback = nullptr;
    PainterEngine fallbackEngine = EngineAny;
    if (g_ogl2Painter) {
        if (engine == EngineAny || engine == EngineOpenGL2) {
            candidate = g_ogl2Painter;
            m_selectedPainterEngine = EngineOpenGL2;
        }
        fallback = g_ogl2Painter;
        fallbackEngine = EngineOpenGL2;
    }
    if (g_ogl1Painter) {
        if (!candidate && (engine == EngineAny || engine == EngineOpenGL1)) {
            candidate = g_ogl1Painter;
            m_selectedPainterEngine = EngineOpenGL1;
        } else {
            // Also reached when the shader painter is already the candidate; the fallback is then
            // not used.
            fallback = g_ogl1Painter;
            fallbackEngine = EngineOpenGL1;
        }
    }
    if (!candidate) {
        if (!fallback) {
            g_logger.fatal("Neither OpenGL 1.0 nor OpenGL 2.0 painter engine is supported by your platform, try "
                           "updating your graphics drivers or your hardware and then run again.");
            return false;
        }
        candidate = fallback;
        m_selectedPainterEngine = fallbackEngine;
    }
    // Choosing the current painter again leaves its state alone.
    if (candidate != g_painter) {
        if (g_painter) g_painter->unbind();
        // current first: binding re-issues the state, which only the current painter may do
        g_painter = candidate;
        candidate->bind();
    }
    // EngineAny is met by whichever painter was chosen.
    return engine == EngineAny || m_selectedPainterEngine == engine;
}

bool Graphics::isPainterEngineAvailable(PainterEngine engine) const
{
    // EngineAny gives false: it names no particular painter.
    return (engine == EngineOpenGL2 && g_ogl2Painter) || (engine == EngineOpenGL1 && g_ogl1Painter);
}

bool Graphics::canUseFBO() const
{
    return m_features.arbFramebufferObject || m_features.extFramebufferObject;
}

bool Graphics::canUseShaders() const
{
    // All three are needed; openGL20 is not asked, so this can be true without a shader painter.
    return m_features.vertexProgram && m_features.vertexShader && m_features.fragmentShader;
}

std::string Graphics::getVendor() const
{
    return graphicsdriver::vendor();
}

std::string Graphics::getRenderer() const
{
    return graphicsdriver::renderer();
}

std::string Graphics::getVersion() const
{
    return graphicsdriver::version();
}

template <class Apply> void Graphics::forEachPainter(Apply&& apply)
{
    // Either pointer may be null: before init, after terminate, or without OpenGL 2.0.
    for (PainterOGL* painter : {g_ogl1Painter, g_ogl2Painter})
        if (painter) apply(*painter);
}

void Graphics::forgetTexture(const Texture* texture, uint32 glName)
{
    // The painter not in use is told too, as it may become current later.
    forEachPainter([&](PainterOGL& painter) { painter.forgetTexture(texture, glName); });
}

void Graphics::forgetShaderProgram(const PainterShaderProgram* shaderProgram)
{
    forEachPainter([&](PainterOGL& painter) { painter.forgetShaderProgram(shaderProgram); });
}
