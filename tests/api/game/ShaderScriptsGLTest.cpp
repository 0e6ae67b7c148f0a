/*
 * Has one Lua script obtain seven shader programs, by creating them from a name, a file or source
 * text and by asking for the defaults, then looks programs up again from C++ and Lua. The fixture
 * starts the shader manager once the graphics are up and ends it before they go down.
 */
#include "game/assets/ShaderManager.h"
#include "graphics/PainterShaderProgram.h"
#include "support/GameApiFixture.h"
#include "support/GraphicsFixture.h"

#include <gtest/gtest.h>

#include <string>

// Scripts make the game's shader programs by name and get them back, on llvmpipe.
namespace
{

const char FixedColourFragment[] = "void main() { gl_FragColor = vec4(0.0, 0.2, 1.0, 1.0); }\n";

class ShaderScripts : public GameApiFixtureOn<GraphicsFixture>
{
protected:
    void SetUp() override
    {
        GameApiFixtureOn<GraphicsFixture>::SetUp();
        g_shaders.init();
    }
    void TearDown() override
    {
        g_shaders.terminate();
        GameApiFixtureOn<GraphicsFixture>::TearDown();
    }
};

TEST_F(ShaderScripts, MakeProgramsByNameAndFindThemAgain)
{
    // Scripts name this file '/fade', without its extension.
    dir.write("fade.frag", FixedColourFragment);
    // Passing the source as a global avoids quoting its line break inside the Lua text.
    g_lua.pushString(FixedColourFragment);
    g_lua.setGlobal("code");
    run("made = {g_shaders.createShader('empty'), g_shaders.createFragmentShader('fade', '/fade'), "
        "g_shaders.createFragmentShaderFromCode('fixed', code), g_shaders.createItemShader('item', '/fade'), "
        "g_shaders.createMapShader('map', '/fade'), g_shaders.getDefaultItemShader(), "
        "g_shaders.getDefaultMapShader()}");
    EXPECT_EQ(evalString("(function() local names = {} for i = 1, 7 do names[i] = made[i]:getClassName() end "
                         "return table.concat(names, ' ') end)()"),
              "PainterShaderProgram PainterShaderProgram PainterShaderProgram PainterShaderProgram "
              "PainterShaderProgram PainterShaderProgram PainterShaderProgram");
    // 'empty' is left out, as it was given no source. 'Item' and 'Map' are not names the script
    // made, and differ from 'item' and 'map' by case alone.
    for (const char* name : {"fade", "fixed", "item", "map", "Item", "Map"}) {
        const PainterShaderProgramPtr program = g_shaders.getShader(name);
        ASSERT_TRUE(program) << name;
        EXPECT_TRUE(program->isLinked()) << name;
    }
    // An unknown name and source that does not compile both answer nil instead of raising.
    EXPECT_EQ(
        evalString("tostring(g_shaders.getShader('fixed') ~= nil) .. ' ' .. tostring(g_shaders.getShader('none')) "
                   ".. ' ' .. tostring(g_shaders.createFragmentShaderFromCode('broken', 'void main() {'))"),
        "true nil nil");
    // Lets go of the programs before TearDown ends the manager.
    run("made = nil");
}

} // namespace
