/*
 * Starts the graphics on the real driver or with overrides that take features away, then checks
 * what g_graphics reports, which painters exist and what OpenGL itself says. Restarting, selecting
 * an engine and terminating all move the same globals, g_painter and the two painters behind it,
 * so each test checks those along with the returned value. Direct gl calls confirm that the
 * driver's state followed and not only the objects. The last test ends the graphics by itself and
 * has to start them again.
 */
#include "graphics/FrameBuffer.h"
#include "graphics/FrameBufferManager.h"
#include "graphics/Graphics.h"
#include "graphics/PainterShaderProgram.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "graphics/gl/PainterOGL.h"
#include "support/GraphicsFixture.h"
#include "support/LogCapture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

// Graphics set-up on the X server's llvmpipe, and on what overrides make it look like.
namespace
{

using GraphicsOnX = GraphicsFixture;

TEST_F(GraphicsOnX, InitLogsTheDriverAndChoosesTheShaderPainter)
{
    // Made before the restart so that it catches the start-up lines.
    LogCapture log;
    restartGraphics(Graphics::DriverOverrides());
    const auto& lines = log.all();
    ASSERT_GE(lines.size(), 2u);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(lines[0].text.rfind("GPU llvmpipe", 0), 0u) << lines[0].text;
    EXPECT_EQ(lines[1].text, "OpenGL " + g_graphics.getVersion());
    // Exactly two lines: a start-up that warns about anything fails here.
    EXPECT_EQ(lines.size(), 2u);

    EXPECT_TRUE(g_graphics.ok());
    ASSERT_NE(g_ogl1Painter, nullptr);
    ASSERT_NE(g_ogl2Painter, nullptr);
    EXPECT_EQ(g_painter, g_ogl2Painter);
    EXPECT_EQ(g_graphics.getPainterEngine(), Graphics::EngineOpenGL2);
    EXPECT_TRUE(g_painter->hasShaders());
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint attributeArray = GL_FALSE;
    // The shader painter feeds its vertices through attribute arrays, so attribute 0 being on
    // shows that it was bound and not just pointed to.
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attributeArray);
    EXPECT_EQ(attributeArray, GL_TRUE);
    EXPECT_EQ(g_graphics.getVendor().empty(), false);
    EXPECT_EQ(g_graphics.getRenderer().rfind("llvmpipe", 0), 0u);
    EXPECT_EQ(g_graphics.getMaxTextureSize(), 16384);
    EXPECT_TRUE(g_graphics.canUseNonPowerOfTwoTextures());
    EXPECT_TRUE(g_graphics.canUseShaders());
    EXPECT_TRUE(g_graphics.canCacheBackbuffer());
    EXPECT_FALSE(g_graphics.needsScissorRefresh());
    EXPECT_FALSE(g_graphics.canUseHardwareBuffers());
}

TEST_F(GraphicsOnX, WithoutOpenGL2TheFixedFunctionPainterStays)
{
    Graphics::DriverOverrides overrides;
    overrides.withoutOpenGL2 = true;
    restartGraphics(overrides);
    EXPECT_EQ(g_ogl2Painter, nullptr);
    EXPECT_EQ(g_painter, g_ogl1Painter);
    EXPECT_EQ(g_graphics.getPainterEngine(), Graphics::EngineOpenGL1);
    EXPECT_FALSE(g_graphics.isPainterEngineAvailable(Graphics::EngineOpenGL2));
    EXPECT_TRUE(g_graphics.isPainterEngineAvailable(Graphics::EngineOpenGL1));
    // "any" is no painter of its own
    EXPECT_FALSE(g_graphics.isPainterEngineAvailable(Graphics::EngineAny));
    // 7 is none of the engines, so this tries a value cast from a plain number.
    EXPECT_FALSE(g_graphics.isPainterEngineAvailable(Graphics::PainterEngine(7)));

    EXPECT_FALSE(g_graphics.selectPainterEngine(Graphics::EngineOpenGL2));
    // A refused engine leaves the fixed-function painter current, so there is always something to
    // draw with.
    EXPECT_EQ(g_painter, g_ogl1Painter);
    EXPECT_EQ(g_graphics.getPainterEngine(), Graphics::EngineOpenGL1);
    EXPECT_FALSE(g_graphics.selectPainterEngine(Graphics::PainterEngine(7)));
    EXPECT_EQ(g_painter, g_ogl1Painter);
    EXPECT_TRUE(g_graphics.selectPainterEngine(Graphics::EngineOpenGL1));
    // EngineAny can be selected although isPainterEngineAvailable denies it: it asks for whichever
    // painter is there.
    EXPECT_TRUE(g_graphics.selectPainterEngine(Graphics::EngineAny));
    EXPECT_EQ(g_painter, g_ogl1Painter);
}

TEST_F(GraphicsOnX, WithoutShadersNeitherShadersNorTheShaderPainterAreOffered)
{
    Graphics::DriverOverrides overrides;
    overrides.withoutOpenGL2 = true;
    restartGraphics(overrides);
    // a driver of OpenGL 1 with the shader extensions
    EXPECT_TRUE(g_graphics.canUseShaders());
    overrides.withoutShaders = true;
    // OpenGL 2 is offered again, so that the missing shaders alone keep the shader painter away.
    overrides.withoutOpenGL2 = false;
    restartGraphics(overrides);
    EXPECT_FALSE(g_graphics.canUseShaders());
    EXPECT_EQ(g_ogl2Painter, nullptr);
    EXPECT_EQ(g_painter, g_ogl1Painter);
}

TEST_F(GraphicsOnX, WithOpenGL2EitherPainterCanBeSelected)
{
    EXPECT_TRUE(g_graphics.isPainterEngineAvailable(Graphics::EngineOpenGL2));
    EXPECT_TRUE(g_graphics.isPainterEngineAvailable(Graphics::EngineOpenGL1));
    EXPECT_FALSE(g_graphics.isPainterEngineAvailable(Graphics::EngineAny));

    EXPECT_TRUE(g_graphics.selectPainterEngine(Graphics::EngineOpenGL1));
    EXPECT_EQ(g_painter, g_ogl1Painter);
    EXPECT_EQ(g_graphics.getPainterEngine(), Graphics::EngineOpenGL1);
    // the fixed-function painter's arrays are on, the shader painter's off again
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    // Starts at the opposite of the expected value, so a query that wrote nothing would fail the
    // check. The program below starts at -1 for the same reason.
    GLint attributeArray = GL_TRUE;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attributeArray);
    EXPECT_EQ(attributeArray, GL_FALSE);
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // Program 0 means none in use. One left on would still process the fixed-function painter's
    // vertices.
    EXPECT_EQ(program, 0);

    EXPECT_TRUE(g_graphics.selectPainterEngine(Graphics::EngineAny));
    // With both painters there, EngineAny prefers the shader one.
    EXPECT_EQ(g_painter, g_ogl2Painter);
    EXPECT_EQ(g_graphics.getPainterEngine(), Graphics::EngineOpenGL2);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));

    // an unknown engine ends on the fixed-function painter, as the fallback
    EXPECT_FALSE(g_graphics.selectPainterEngine(Graphics::PainterEngine(7)));
    // False does not mean that nothing changed: the shader painter was current before this call.
    // Code that needs it back has to select it again, as the next line does.
    EXPECT_EQ(g_painter, g_ogl1Painter);
    EXPECT_TRUE(g_graphics.selectPainterEngine(Graphics::EngineOpenGL2));
    EXPECT_EQ(g_painter, g_ogl2Painter);
}

TEST_F(GraphicsOnX, ResizeSetsTheViewportAndThePainters)
{
    g_graphics.resize(Size(320, 200));
    EXPECT_EQ(g_graphics.getViewportSize(), Size(320, 200));
    EXPECT_EQ(g_ogl1Painter->getResolution(), Size(320, 200));
    // the one not current too, so switching draws with the right projection at once
    EXPECT_EQ(g_ogl2Painter->getResolution(), Size(320, 200));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport comes back as x, y, width, height, so the size is in elements 2 and 3.
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 200);
}

TEST_F(GraphicsOnX, BackBufferCachingNeedsTheDisplayInsideTheMaximumTextureSize)
{
    struct Case {
        Size display;
        bool caching;
    };
    // The limit of 4096 is inclusive, and both sides have to keep to it: a width of 4096 passes,
    // 5120 is too wide, and in the last case the height is one over.
    const Case cases[] = {{Size(4096, 2160), true}, {Size(5120, 2880), false}, {Size(2160, 4097), false}};
    for (const Case& c : cases) {
        Graphics::DriverOverrides overrides;
        overrides.maxTextureSize = 4096;
        overrides.displaySize = c.display;
        restartGraphics(overrides);
        EXPECT_EQ(g_graphics.getMaxTextureSize(), 4096);
        EXPECT_EQ(g_graphics.canCacheBackbuffer(), c.caching) << c.display.width() << " x " << c.display.height();
    }
}

TEST_F(GraphicsOnX, ExtOnlyFrameBuffersRouteTheEntryPointsToTheirExtForms)
{
    Graphics::DriverOverrides overrides;
    overrides.extFramebufferOnly = true;
    restartGraphics(overrides);
    EXPECT_TRUE(g_graphics.canUseFBO());
    EXPECT_TRUE(g_graphics.canUseHardwareMipmaps());
    // GLEW reaches these functions through global pointers, so comparing the names compares where
    // calls will go. Code that calls the plain names then works on either kind of driver.
    EXPECT_EQ(glGenFramebuffers, glGenFramebuffersEXT);
    EXPECT_EQ(glDeleteFramebuffers, glDeleteFramebuffersEXT);
    EXPECT_EQ(glBindFramebuffer, glBindFramebufferEXT);
    EXPECT_EQ(glFramebufferTexture2D, glFramebufferTexture2DEXT);
    EXPECT_EQ(glCheckFramebufferStatus, glCheckFramebufferStatusEXT);
    EXPECT_EQ(glGenerateMipmap, glGenerateMipmapEXT);

    // and they work: a mipmapped texture through the EXT entry point
    ImagePtr image(new Image(Size(4, 4)));
    TexturePtr texture(new Texture(image));
    EXPECT_TRUE(texture->buildHardwareMipmaps());
    // OpenGL keeps errors until asked, so a clean answer here covers the mipmap call before it
    // too.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    restartGraphics(Graphics::DriverOverrides());
    // The pointers are global and outlast a restart, so a normal start has to point them at the
    // core functions again.
    EXPECT_NE(glGenFramebuffers, glGenFramebuffersEXT);
}

TEST_F(GraphicsOnX, TerminateDropsThePaintersAndWhatIsLeftOverTouchesNothing)
{
    ImagePtr image(new Image(Size(2, 2)));
    TexturePtr leftOver(new Texture(image));
    const GLuint name = leftOver->getId();
    TexturePtr cached = g_textures.getEmptyTexture();
    // Without this, the check after terminate() would mean nothing, as the name has to be a
    // texture to begin with.
    ASSERT_TRUE(glIsTexture(name));
    // a frame buffer only the manager holds goes with terminate, one held elsewhere outlives it
    FrameBufferPtr held = g_framebuffers.createFrameBuffer();
    held->resize(Size(4, 4));
    const GLuint textureOfHeld = held->getTexture()->getId();
    // A raw pointer adds no reference, so the manager stays the only holder. It dangles once
    // terminate() has run, which is why the texture name is read out beforehand.
    FrameBuffer* dropped = g_framebuffers.createFrameBuffer().get();
    dropped->resize(Size(4, 4));
    const GLuint droppedTexture = dropped->getTexture()->getId();
    PainterShaderProgramPtr program(new PainterShaderProgram);
    const GLuint programName = program->getProgramId();

    g_graphics.terminate();
    EXPECT_FALSE(g_graphics.ok());
    EXPECT_EQ(g_painter, nullptr);
    EXPECT_EQ(g_ogl1Painter, nullptr);
    EXPECT_EQ(g_ogl2Painter, nullptr);
    EXPECT_EQ(g_textures.getEmptyTexture(), nullptr);

    // Its last reference went during terminate(), while textures were still being deleted.
    EXPECT_FALSE(glIsTexture(droppedTexture));

    // From here the destructors run with the graphics already gone. They have to leave OpenGL
    // alone, as at a real exit the context may no longer exist.
    leftOver = nullptr;
    cached = nullptr;
    held = nullptr;
    program = nullptr;
    // the context is still there: had they been deleted, the names would be gone
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_TRUE(glIsTexture(textureOfHeld));
    EXPECT_TRUE(glIsProgram(programName));
    // The objects gave up their names without deleting them, so the test does it by hand to keep
    // them from leaking into the shared context.
    glDeleteTextures(1, &name);
    glDeleteTextures(1, &textureOfHeld);
    glDeleteProgram(programName);
    // Started and not restarted, because the graphics are already terminated here.
    startGraphics(Graphics::DriverOverrides());
}

} // namespace
