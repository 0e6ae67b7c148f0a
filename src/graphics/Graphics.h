#pragma once

#include "foundation/Size.h"
#include "foundation/stdext/types.h"
#include "graphics/DriverFeatures.h"
#include "graphics/GraphicsDeclarations.h"

#include <memory>
#include <string>

class PainterOGL;

// Brings OpenGL up on the window's context, finds out what the driver can do, makes the
// painters and chooses the current one. Every graphics class asks it what the driver supports.
// Main thread only; the queries hold between init and terminate.
class Graphics
{
public:
    enum PainterEngine : int { EngineAny = 0, EngineOpenGL1 = 1, EngineOpenGL2 = 2 };

    // For tests only: what a driver unlike the one at hand would report. Taken by the next init.
    struct DriverOverrides {
        // no shader painter; the driver's shaders stay usable
        bool withoutOpenGL2 = false;
        // no vertex programs, vertex or fragment shaders, so no OpenGL 2.0 either: canUseShaders
        // is false
        bool withoutShaders = false;
        bool withoutNonPowerOfTwoTextures = false;
        // the EXT frame buffer extension only, with its entry points
        bool extFramebufferOnly = false;
        // no frame buffer objects at all: frame buffers copy from the back buffer
        bool withoutFramebufferObjects = false;
        // 0 keeps the driver's
        int maxTextureSize = 0;
        // -1 x -1 keeps the window's
        Size displaySize;
    };

    Graphics();
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // After the window made its context current; fatal when OpenGL cannot be used at all.
    void init();
    // Before the window goes.
    void terminate();
    // The viewport, and the resolution of every painter (the current one and the other).
    void resize(const Size& size);

    bool selectPainterEngine(PainterEngine engine);
    bool isPainterEngineAvailable(PainterEngine engine) const;
    PainterEngine getPainterEngine() const { return m_selectedPainterEngine; }

    bool canUseDrawArrays() const { return m_features.openGL11; }
    bool canUseFBO() const;
    bool canUseHardwareBuffers() const { return false; }
    bool canUseBilinearFiltering() const { return true; }
    bool canUseNonPowerOfTwoTextures() const { return m_features.nonPowerOfTwoTextures; }
    bool canUseHardwareMipmaps() const { return canUseFBO(); }
    bool canUseClampToEdge() const { return m_features.openGL12; }
    bool canUseBlendFuncSeparate() const { return m_features.openGL14; }
    bool canUseBlendEquation() const { return m_features.openGL14; }
    bool needsScissorRefresh() const { return !m_features.openGL12; }
    bool canUseShaders() const;
    bool canUseSync() const { return m_ok && m_features.sync; }
    bool canCacheBackbuffer() const { return m_alphaBits > 0 && m_features.openGL14 && m_cacheBackbuffer; }

    int getMaxTextureSize() const { return m_maxTextureSize; }
    const Size& getViewportSize() const { return m_viewportSize; }
    bool ok() const { return m_ok; }
    bool shouldUseShaders() const { return m_shouldUseShaders; }
    void setShouldUseShaders(bool enable) { m_shouldUseShaders = enable; }

    std::string getVendor() const;
    std::string getRenderer() const;
    std::string getVersion() const;

    void setDriverOverrides(const DriverOverrides& overrides) { m_overrides = overrides; }

    // A texture going away: no painter may think its GL name is still bound.
    void forgetTexture(const Texture* texture, uint32 glName);
    // A program going away: no painter may go on drawing with it.
    void forgetShaderProgram(const PainterShaderProgram* shaderProgram);

private:
    // the fixed-function painter first
    template <class Apply> static void forEachPainter(Apply&& apply);

    Size m_viewportSize;
    int m_maxTextureSize = -1;
    int m_alphaBits = 0;
    bool m_ok = false;
    bool m_shouldUseShaders = true;
    bool m_cacheBackbuffer = true;
    PainterEngine m_preferredPainterEngine = EngineAny;
    PainterEngine m_selectedPainterEngine = EngineAny;
    DriverFeatures m_features;
    DriverOverrides m_overrides;
    std::unique_ptr<PainterOGL> m_ogl1Painter;
    std::unique_ptr<PainterOGL> m_ogl2Painter;
};

extern Graphics g_graphics;
// Owned by g_graphics: the fixed-function painter, made by every init, and the shader painter,
// made only when the driver has OpenGL 2.0 (else null).
extern PainterOGL* g_ogl1Painter;
extern PainterOGL* g_ogl2Painter;
