// 2,000 distinct items drawn every frame from a cold texture cache through the shader painter,
// frames back to back on the steady clock, under the budget VORLAN_TEXTURE_BUDGET_MS sets and with
// preloading as VORLAN_TEXTURE_PRELOAD says (each is read once per process: run this once as it is
// and once with VORLAN_TEXTURE_PRELOAD=1). The goal: no frame builds for longer than the budget
// plus the longest single build. It reports the frames until no draw waits, the most building one
// frame did, the longest build, and the ratio of the first to the goal (at most 1).
// Run under X: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_texture_budget
#include "GraphicsOnX.h"
#include "ScratchResources.h"
#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "foundation/RenderProfile.h"
#include "foundation/ResourceManager.h"
#include "game/assets/GameVersions.h"
#include "game/assets/SpriteManager.h"
#include "game/assets/TextureBudget.h"
#include "game/assets/ThingTypeManager.h"
#include "graphics/Graphics.h"
#include "graphics/Painter.h"
#include "platform/PlatformWindow.h"
#include "script/LuaInterface.h"
#include "tools/fixturegen/DatFixture.h"
#include "tools/fixturegen/SprFixture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

using RenderProfile::g_renderProfile;

constexpr int Items = 2000;
constexpr int MaxFrames = 5000;
constexpr int Version = 1051;

// The generator's common items, none of them a ground: grounds are built whatever the budget.
void writeAssets()
{
    fixturegen::DatFile file = fixturegen::manyItems(Items, 9);
    size_t sprites = 0;
    for (fixturegen::Thing& thing : file.things[0]) {
        std::erase_if(thing.attributes, [](const fixturegen::Attribute& a) { return a.attr == 0; });
        sprites += thing.sprites.size();
    }
    const fixturegen::Layout layout = fixturegen::Layout::of(Version);
    const fixturegen::SprLayout sprLayout{true, false};
    if (!g_resources.writeFileContents("/bench.dat", fixturegen::datFile(file, layout)) ||
        !g_resources.writeFileContents("/bench.spr",
                                       fixturegen::sprFile(0x5350, fixturegen::assorted(sprites, 3), sprLayout)))
        std::abort();
}

void setUp()
{
    bench::mountScratchDirectory();
    bench::startGraphicsOnX();
    g_lua.init();
    g_things.init();
    g_versions.setClientVersion(Version);
    writeAssets();
    if (!g_things.loadDat("/bench.dat") || !g_sprites.loadSpr("/bench.spr")) std::abort();
}

Point destOf(int item)
{
    const int columns = g_window->getWidth() / 32, rows = g_window->getHeight() / 32;
    return Point(item % columns * 32 + 32, item / columns % rows * 32 + 32);
}

struct Frame {
    int64 buildMicros = 0;
    uint32 waited = 0;
};

Frame drawFrame()
{
    g_clock.update();
    g_dispatcher.poll();
    const uint32 waitedBefore = g_renderProfile.stats.deferredDraws;
    g_painter->clear(Color::black);
    for (int item = 0; item < Items; ++item)
        g_things.getThingType(uint16(100 + item), ThingCategoryItem)->draw(destOf(item), 1.0f, 0, 0, 0, 0, 0);
    glFinish();
    return Frame{g_textureBudget.frameTotal(), g_renderProfile.stats.deferredDraws - waitedBefore};
}

} // namespace

int main()
{
    setUp();
    g_renderProfile.enabled = true;
    const bool preloading = ThingTypeManager::isPreloadOn();
    if (preloading)
        for (int item = 0; item < Items; ++item)
            g_things.queueMapTexture(uint16(100 + item));

    int frames = 0, worstFrame = 0;
    int64 worst = 0;
    for (bool waiting = true; waiting && frames < MaxFrames;) {
        const Frame frame = drawFrame();
        ++frames;
        if (frame.buildMicros > worst) {
            worst = frame.buildMicros;
            worstFrame = frames;
        }
        waiting = frame.waited > 0;
    }
    const int64 longest = g_renderProfile.intervalSlowest[RenderProfile::SlowestTextureBuild].duration / 1000;
    const int64 budget = TextureBudget::budgetMicros();
    std::printf("items %d, preloading %s, budget %lld us\n", Items, preloading ? "on" : "off", (long long)budget);
    std::printf("frames until no draw waits: %d%s\n", frames, frames == MaxFrames ? " (gave up)" : "");
    std::printf("textures built: %u, draws that waited: %u\n", g_renderProfile.stats.texturesBuilt,
                g_renderProfile.stats.deferredDraws);
    std::printf("most building in a frame: %lld us (frame %d); longest build: %lld us [%s]\n", (long long)worst,
                worstFrame, (long long)longest,
                g_renderProfile.intervalSlowest[RenderProfile::SlowestTextureBuild].name);
    std::printf("ratio most / (budget + longest) = %.2f\n",
                budget > 0 ? double(worst) / double(budget + longest) : 0.0);
    g_things.terminate();
    g_sprites.terminate();
    g_graphics.terminate();
    return 0;
}
