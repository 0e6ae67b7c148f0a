#pragma once

#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/assets/ShaderManager.h"
#include "game/world/Creature.h"
#include "game/world/Map.h"
#include "graphics/PainterShaderProgram.h"
#include "support/BackBuffer.h"
#include "support/DressedCreature.h"
#include "support/GraphicsFixture.h"
#include "support/RecordingPainter.h"
#include "support/SimulatedTime.h"
#include "support/WorldFixture.h"
#include "tools/fixturegen/FramePicture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Creatures whose visuals are drawn through the scripts' programs, over looks and effects of the
// ids those visuals name. Every look shows a grey body from (4, 2) to (27, 31) of its cell with a
// face and two dark eyes; the first y pattern's addon is a hat from (10, 0) to (21, 5). Time is
// driven from 0 and no program of a test outlives it.
class CreatureVisualsFixture : public WorldFixtureOn<GraphicsFixture>
{
public:
    // looks: four directions and a hat; two directions (an arrow look); a reduced one; one direction
    static constexpr int Pet = 1, Archer = 1066, Small = 1564, OneWay = 2;
    // effects and how many phases they have
    static constexpr int AirEffect = 134, MarkEffect = 135, SplashEffect = 1020, FireEffect = 1024,
                         FirstAuraEffect = 1042, TargetEffect = 1049;
    static constexpr int MarkPhases = 3, SplashPhases = 12, FirePhases = 5, FirstAuraPhases = 12, TargetPhases = 4;

protected:
    void SetUp() override
    {
        WorldFixtureOn<GraphicsFixture>::SetUp();
        g_shaders.terminate();
        g_clock.update(0);
        ASSERT_TRUE(loadSpr(sprites(), fixturegen::SprLayout{false, true}));
        ASSERT_TRUE(loadDat(things(), fixturegen::Layout::of(860)));
    }
    void TearDown() override
    {
        // the jumps' and auras' events run out, letting go of their creatures
        g_clock.update(g_clock.micros() + int64(3600) * 1000 * 1000);
        for (int i = 0; i < 3; ++i)
            g_dispatcher.poll();
        g_shaders.terminate();
        g_map.clean();
        g_clock.update(0);
        WorldFixtureOn<GraphicsFixture>::TearDown();
    }

    static std::vector<fixturegen::Picture> sprites()
    {
        const fixturegen::Rgba grey{100, 100, 100}, skin{200, 150, 110}, black{0, 0, 0}, red{200, 40, 40};
        fixturegen::FramePicture body(1, 1);
        body.fill(4, 2, 27, 31, grey).fill(8, 5, 21, 11, skin).set(11, 8, black).set(17, 8, black);
        fixturegen::FramePicture hat(1, 1);
        hat.fill(10, 0, 21, 5, red);
        return {body.sprites()[0], hat.sprites()[0], fixturegen::solid(fixturegen::Rgba{40, 200, 90})};
    }

    static fixturegen::Thing look(int patternX, int patternY)
    {
        fixturegen::Thing thing;
        thing.patternX = patternX;
        thing.patternY = patternY;
        for (int y = 0; y < patternY; ++y)
            for (int x = 0; x < patternX; ++x)
                thing.sprites.push_back(y == 0 ? 1 : 2);
        return thing;
    }

    static fixturegen::Thing effect(int phases)
    {
        fixturegen::Thing thing;
        thing.phases = phases;
        thing.withSprites(3);
        for (uint32& sprite : thing.sprites)
            sprite = 3;
        return thing;
    }

    static fixturegen::DatFile things()
    {
        fixturegen::DatFile file = items();
        file.things[1].assign(Small, look(1, 1));
        file.things[1][Pet - 1] = look(4, 2);
        file.things[1][Archer - 1] = look(2, 1);
        file.things[1][Small - 1] = look(4, 1);
        file.things[2].assign(TargetEffect, effect(1));
        file.things[2][AirEffect - 1] = effect(2);
        file.things[2][MarkEffect - 1] = effect(MarkPhases);
        file.things[2][SplashEffect - 1] = effect(SplashPhases);
        file.things[2][FireEffect - 1] = effect(FirePhases);
        file.things[2][FirstAuraEffect - 1] = effect(FirstAuraPhases);
        file.things[2][TargetEffect - 1] = effect(TargetPhases);
        return file;
    }

    // facing south
    template <class Kind = Monster> static stdext::shared_object_ptr<Kind> dressed(int lookType, int addons = 0)
    {
        Outfit outfit;
        outfit.setId(lookType);
        outfit.setAddons(addons);
        return dressedCreature<Kind>(outfit);
    }

    static ThingType& lookType(int id) { return *g_things.rawGetThingType(uint16(id), ThingCategoryCreature); }
    static ThingType& effectType(int id) { return *g_things.rawGetThingType(uint16(id), ThingCategoryEffect); }
    static const PhaseFrames& framesOf(int look, int phase = 0)
    {
        EXPECT_TRUE(lookType(look).getTexture(phase));
        return lookType(look).getPhaseTexture(phase)->frames;
    }

    // A program of the painter's kind that colours by every uniform named, so that none of them
    // is optimised away and each can be read back.
    static PainterShaderProgramPtr makeShader(const std::string& name,
                                              const std::vector<std::pair<std::string, int>>& uniforms)
    {
        std::string declarations = "varying mediump vec2 v_TexCoord;\nuniform lowp float u_Opacity;\n"
                                   "uniform sampler2D u_Tex0;\n";
        std::string sum = "0.0";
        const char* const parts[] = {".x", ".y", ".z", ".w"};
        for (const auto& [uniform, size] : uniforms) {
            declarations += "uniform highp " + std::string(size == 1 ? "float " : "vec" + std::to_string(size) + " ") +
                            uniform + ";\n";
            for (int i = 0; i < size; ++i)
                sum += " + " + uniform + (size == 1 ? "" : parts[i]);
        }
        const std::string code = declarations + "void main() {\n    highp float k = " + sum +
                                 ";\n    gl_FragColor = vec4(0.2 + 0.6 * fract(k), 0.3, 0.9, "
                                 "texture2D(u_Tex0, v_TexCoord).a * u_Opacity);\n}\n";
        PainterShaderProgramPtr shader = g_shaders.createFragmentShaderFromCode(name, code);
        EXPECT_TRUE(shader) << name;
        return shader;
    }

    // what the program holds in the uniform, count floats
    static std::vector<float> uniformOf(const PainterShaderProgramPtr& shader, const char* name, int count)
    {
        const GLint location = glGetUniformLocation(shader->getProgramId(), name);
        EXPECT_GE(location, 0) << name;
        float values[4] = {0, 0, 0, 0};
        if (location >= 0) glGetUniformfv(shader->getProgramId(), location, values);
        return std::vector<float>(values, values + count);
    }

    // the colours drawn into the corner of the back buffer, opaque: the painter leaves its alpha alone
    static ImagePtr drawnCorner(int side)
    {
        g_painter->flushBatch();
        const ImagePtr image = readBackBuffer(Rect(0, 0, Size(side, side)));
        for (int i = 0; i < image->getPixelCount(); ++i)
            image->getPixelData()[i * 4 + 3] = 255;
        return image;
    }

    void advanceTo(int64 millis) { g_clock.update(millis * 1000); }

    SimulatedTime time;
};
