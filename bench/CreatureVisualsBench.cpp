// 200 creatures in a frame buffer of 960 × 704 pixels, 600 frames of 1/60 s of driven time, with
// every visual drawn through a fragment program: the pet glow, the pets' outfit programs, armour
// rising and of metal, the arrow, the eyes and both air suspension programs. Beside them, in the
// same run, the same creatures with what each visual draws without its program: the glow's disc,
// single-pixel eyes, the suspension's effect, no armour, arrow or outfit program. Printed: the
// median frame time and frames a second of both and the ratio of their frame rates.
// Run under X: LP_NUM_THREADS=4 xvfb-run -a -s "-screen 0 1280x1024x24" build-release/bench/bench_creature_visuals
#include "DrawnThings.h"
#include "GraphicsOnX.h"
#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/assets/ShaderManager.h"
#include "game/world/Creature.h"
#include "graphics/FrameBuffer.h"
#include "graphics/FrameBufferManager.h"
#include "graphics/Graphics.h"
#include "graphics/Painter.h"
#include "tools/fixturegen/DatFixture.h"
#include "tools/fixturegen/FramePicture.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// looks: four directions with a hat, and the arrow's look; the air suspension's effect
constexpr int Pet = 1, Archer = 1066, AirEffect = 134;
constexpr int Creatures = 200, Frames = 600, WarmUpFrames = 30;
const Size Target(960, 704);

fixturegen::DatFile things()
{
    const auto look = [](int patternX) {
        fixturegen::Thing thing;
        thing.patternX = patternX;
        thing.patternY = 2;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < patternX; ++x)
                thing.sprites.push_back(y == 0 ? 1 : 2);
        return thing;
    };
    fixturegen::Thing effect;
    effect.phases = 2;
    effect.withSprites(3);
    fixturegen::DatFile file;
    file.things[0] = {effect};
    file.things[1].assign(Archer, look(4));
    file.things[1][Archer - 1] = look(2);
    file.things[2].assign(AirEffect, effect);
    file.things[3] = {effect};
    return file;
}

std::vector<fixturegen::Picture> sprites()
{
    fixturegen::FramePicture body(1, 1), hat(1, 1);
    body.fill(4, 2, 27, 31, {100, 100, 100})
        .fill(8, 5, 21, 11, {200, 150, 110})
        .set(11, 8, {0, 0, 0})
        .set(17, 8, {0, 0, 0});
    hat.fill(10, 0, 21, 5, {200, 40, 40});
    return {body.sprites()[0], hat.sprites()[0], fixturegen::solid({120, 200, 240})};
}

// the scripts' programs: each takes its uniforms into its colour
void makeScriptShaders()
{
    const auto make = [](const char* name, const std::string& uniforms, const std::string& sum) {
        g_shaders.createFragmentShaderFromCode(
            name, "varying mediump vec2 v_TexCoord;\nuniform lowp float u_Opacity;\nuniform sampler2D u_Tex0;\n" +
                      uniforms + "void main() {\n    highp float k = " + sum +
                      ";\n    lowp vec4 texel = texture2D(u_Tex0, v_TexCoord);\n"
                      "    gl_FragColor = vec4(texel.rgb * (0.6 + 0.4 * fract(k)), texel.a * u_Opacity);\n}\n");
    };
    make("Vorlan Armor Volume",
         "uniform vec4 u_ArmorFrame;\nuniform vec2 u_ArmorTexel;\nuniform float u_ArmorReveal;\n"
         "uniform float u_ArmorMetal;\nuniform vec2 u_ArmorRevealRange;\nuniform vec2 u_EarthGround;\n",
         "u_ArmorFrame.x + u_ArmorTexel.y + u_ArmorReveal + u_ArmorMetal + u_ArmorRevealRange.x + u_EarthGround.y");
    make("Vorlan Arrow", "uniform vec2 u_ArrowTexel;\n", "u_ArrowTexel.x");
    make("Vorlan Eyes", "", "v_TexCoord.x");
    make("Vorlan Air Suspension", "", "length(v_TexCoord - 0.5)");
    make("Vorlan Air Suspension Back", "", "length(v_TexCoord - 0.5)");
    for (const char* name : {"Pet Circle White", "Pet Party", "Pet Rainbow", "Pet Heat"})
        make(name, "uniform vec4 u_PetFrame;\nuniform vec2 u_PetFrameSize;\n", "u_PetFrame.x + u_PetFrameSize.y");
}

void setUp()
{
    bench::startGraphicsOnX();
    bench::loadDrawnThings(things(), sprites());
    g_clock.update(0);
}

// Every visual on each creature: a monster pet with its outfit program, armour of both modes,
// the arrow and the eyes of the overlays bit, a glow, and every third one suspended in the air.
std::vector<CreaturePtr> makeCreatures()
{
    std::vector<CreaturePtr> creatures;
    for (int i = 0; i < Creatures; ++i) {
        const CreaturePtr creature(new Monster);
        Outfit outfit;
        outfit.setId(i % 5 == 0 ? Archer : Pet);
        outfit.setAddons(1);
        creature->setOutfit(outfit);
        creature->setDirection(Qrv::Direction(i % 4));
        creature->setAuraFlags(uint8(0x80 | 0x10 | (i % 4) << 5));
        creature->setArmor(1 + i % 2, 15000);
        creature->setPetPassive(2 + i % 2, 12000);
        creatures.push_back(creature);
    }
    return creatures;
}

void advance(int frame, const std::vector<CreaturePtr>& creatures)
{
    g_clock.update(int64(frame) * 1000000 / 60);
    g_dispatcher.poll();
    for (size_t i = 0; i < creatures.size(); i += 3)
        if (!creatures[i]->isSuspendedInAir()) creatures[i]->suspendInAir(30, 2000);
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// the median frame with the programs, for the case without them
double g_withPrograms = 0;

void drawFrames(benchmark::State& state, bool programs)
{
    static const bool ready = (setUp(), true);
    (void)ready;
    g_shaders.terminate();
    if (programs) makeScriptShaders();
    // the glow's own program only where the graphics should use shaders
    g_graphics.setShouldUseShaders(programs);
    const std::vector<CreaturePtr> creatures = makeCreatures();
    const FrameBufferPtr target = g_framebuffers.createFrameBuffer();
    target->resize(Target);
    const auto frame = [&](int index) {
        advance(index, creatures);
        target->bind();
        g_painter->clear(Color::black);
        for (int i = 0; i < Creatures; ++i)
            creatures[size_t(i)]->draw(Point(i % 20 * 48, i / 20 * 64 + 16), 1.0f, true, nullptr);
        target->release();
        glFinish();
    };
    int index = 0;
    for (; index < WarmUpFrames; ++index)
        frame(index);
    std::vector<double> times;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        frame(index++);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        state.SetIterationTime(times.back() / 1000);
    }
    const double median = percentile(times, 0.5);
    state.counters["median_ms"] = median;
    std::printf("%s: median %.2f ms, %.0f fps\n", programs ? "with their programs" : "without them", median,
                1000 / median);
    if (programs) g_withPrograms = median;
    if (!programs && g_withPrograms > 0)
        std::printf("the shader visuals at %.2f of the frame rate of their fallbacks (%.0f against %.0f fps)\n",
                    median / g_withPrograms, 1000 / g_withPrograms, 1000 / median);
    std::fflush(stdout);
    g_graphics.setShouldUseShaders(true);
}

BENCHMARK_CAPTURE(drawFrames, ShaderVisuals, true)->Iterations(Frames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawFrames, Fallbacks, false)->Iterations(Frames)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
