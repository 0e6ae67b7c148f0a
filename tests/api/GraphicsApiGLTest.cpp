/*
 * Drives the graphics, shader and font bindings from Lua on a real window with its rendering
 * context, and checks the results against the native objects. Shader programs are created natively
 * and handed to scripts as globals, while fonts are written as files and imported by the scripts.
 * Each test runs the script first and then asks the native side whether the change arrived there.
 */
#include "graphics/FontManager.h"
#include "graphics/PainterShaderProgram.h"
#include "graphics/ShaderProgram.h"
#include "support/FontFixture.h"
#include "support/FrameworkApiFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Scripts on the graphics brought up on the window's context, with the test's glyph sheet.
class GraphicsApiOnX : public FrameworkApiFixtureOn<FontFixture>
{
};

// 0 means any painter and is none itself; numbers past the two painters are none either
TEST_F(GraphicsApiOnX, OnlyTheTwoPaintersAreAvailable)
{
    // The loop covers both ends of the range: -1 and 0 are refused, 1 and 2 accepted, and 3
    // refused again.
    EXPECT_EQ(evalString("(function() local r = {} for engine = -1, 3 do "
                         "r[#r + 1] = tostring(g_graphics.isPainterEngineAvailable(engine)) end "
                         "return table.concat(r, ' ') end)()"),
              "false false true true false");
    // Painter 2 is the one in use at the start, and it can run shaders. The viewport is compared
    // with the window's own width, so no fixed size is assumed.
    EXPECT_EQ(evalString("g_graphics.getPainterEngine() .. ' ' .. tostring(g_graphics.canUseShaders()) .. ' ' .. "
                         "g_graphics.getViewportSize().width .. ' ' .. type(g_graphics.getVersion())"),
              "2 true " + std::to_string(g_window->getWidth()) + " string");
    EXPECT_EQ(evalString("tostring(g_graphics.selectPainterEngine(1)) .. ' ' .. g_graphics.getPainterEngine()"),
              "true 1");
}

TEST_F(GraphicsApiOnX, ShaderHandlesHaveTheirClassesAndOnlyTheirOwnNames)
{
    const LuaObjectPtr plain(new ShaderProgram);
    const PainterShaderProgramPtr painter(new PainterShaderProgram);
    setGlobalObject("plain", plain);
    setGlobalObject("painter", painter);
    // The painter's class adds addMultiTexture. Asking the plain program for it must give nil,
    // because lookups go from a class to its base and not the other way.
    EXPECT_EQ(evalString("plain:getClassName() .. ' ' .. painter:getClassName() .. ' ' .. "
                         "tostring(plain.addMultiTexture) .. ' ' .. type(painter.addMultiTexture)"),
              "ShaderProgram PainterShaderProgram nil function");

    // A picture of 4 by 4 opaque white pixels; its size is what identifies the loaded texture
    // below.
    dir.write("noise.png", png(4, 4, [](uint32, uint32) { return Rgba{255, 255, 255, 255}; }));
    run("painter:addMultiTexture('/noise.png')");
    // An assert, since the next line takes the first element.
    ASSERT_EQ(painter->getMultiTextures().size(), 1u);
    EXPECT_EQ(painter->getMultiTextures()[0]->getWidth(), 4);
    // Drops the script's references, so that the native pointers of this test are the last ones it
    // has to account for.
    run("plain, painter = nil, nil");
}

TEST_F(GraphicsApiOnX, FontsImportedByScriptsAreKnownByName)
{
    // Only writes the files. The first fontExists is false because a font is known once it is
    // imported, not once it exists on disk.
    writeFont("sheet", sheetKeys());
    EXPECT_EQ(evalString("tostring(g_fonts.fontExists('sheet')) .. ' ' .. tostring(g_fonts.importFont('/fonts/sheet')) "
                         ".. ' ' .. tostring(g_fonts.fontExists('sheet')) .. ' ' .. "
                         "tostring(g_fonts.importFont('/fonts/none'))"),
              "false true true false");
    // Importing a font does not make it the default; that takes the explicit call below.
    EXPECT_EQ(g_fonts.getDefaultFont()->getName(), "emptyfont");
    run("g_fonts.setDefaultFont('sheet')");
    EXPECT_EQ(g_fonts.getDefaultFont()->getName(), "sheet");
    run("g_fonts.clearFonts()");
    // Clearing also takes the default away. It must fall back to the built-in font and not keep
    // pointing at the removed one.
    EXPECT_EQ(g_fonts.getDefaultFont()->getName(), "emptyfont");
    EXPECT_EQ(evalString("tostring(g_fonts.fontExists('sheet'))"), "false");
}

} // namespace
