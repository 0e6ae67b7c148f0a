// One map view of 15 × 11 tiles drawn into 960 × 704 pixels, 600 frames of 1/60 s of driven time,
// over the aware area of a game: on floor 7 a ground, a border and two items a tile, roofs on
// floor 6, and 20 effects a second appearing around the camera. Beside each frame, as the
// reference, the same sprites that a warm frame drew are drawn straight by the painter into a frame
// buffer of the same size, which is copied into the same place. Printed: the median and the 95th
// percentile of both frame times and their ratio, and per redraw the batches, texture changes and
// draws that missed the sprite atlas after the warm-up. The painter and the atlas read
// VORLAN_MAP_BATCH and VORLAN_SPRITE_ATLAS once, so each way is a process of its own. A second
// case draws the same scene with 200 creatures walking in place over the view, in outfits of two
// layers with their four masks, beside the scene without them in the same run; goals: at least
// half its frames a second and at least 30. A third draws them each with a double aura, nine forge
// stars and three circling rocks, beside the plain walkers of the second; goal: at least 0.7 of
// their frames a second.
// Run under X: LP_NUM_THREADS=4 xvfb-run -a -s "-screen 0 1280x1024x24" build-release/bench/bench_map_view
#include "DrawnThings.h"
#include "api/framework/FrameworkApi.h"
#include "api/game/GameApi.h"
#include "foundation/ApplicationIdentity.h"
#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "foundation/RenderProfile.h"
#include "game/assets/GameVersions.h"
#include "game/assets/SpriteManager.h"
#include "game/assets/ThingTypeManager.h"
#include "game/render/MapView.h"
#include "game/world/Creature.h"
#include "game/world/Effect.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "graphics/FrameBuffer.h"
#include "graphics/FrameBufferManager.h"
#include "graphics/Graphics.h"
#include "graphics/Painter.h"
#include "platform/PlatformWindow.h"
#include "platform/sdl/SDLWindow.h"
#include "script/LuaInterface.h"
#include "support/RecordingPainter.h"
#include "tools/fixturegen/DatFixture.h"
#include "tools/fixturegen/EffectPictures.h"
#include "tools/fixturegen/Pictures.h"
#include "tools/fixturegen/SprFixture.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using RenderProfile::g_renderProfile;

enum { Ground = 100, Border = 101, Stone = 102, Coin = 103, Roof = 104 };
// the walkers' look: two layers, four directions, three phases
constexpr int WalkerLook = 2, Walkers = 200;
constexpr int Effects = 10;
constexpr int Pictures = 7 + Effects, WalkerBase = Pictures + 1, WalkerMask = Pictures + 2, AuraDisc = Pictures + 3;
// the effects of the double aura, the first part's the first of them
constexpr int FirstAura = 1042, LastAura = 1047, AuraPhases = 16;
constexpr int Frames = 600, WarmUpFrames = 30;
const Position Camera(1000, 1000, 7);
const Rect Dest(Point(0, 0), Size(960, 704));

fixturegen::DatFile things()
{
    const auto thing = [](std::vector<fixturegen::Attribute> attributes, uint32 sprite) {
        fixturegen::Thing made;
        made.attributes = std::move(attributes);
        made.withSprites(sprite);
        return made;
    };
    fixturegen::DatFile file;
    file.things[0] = {thing({{0, {150}}}, 1), thing({{1}}, 2), thing({}, 3), thing({}, 4), thing({{0, {100}}}, 5)};
    fixturegen::Thing walker;
    walker.layers = 2;
    walker.patternX = 4;
    walker.phases = 3;
    for (size_t i = 0; i < walker.spriteCount(); ++i)
        walker.sprites.push_back(i % 2 == 0 ? WalkerBase : WalkerMask);
    file.things[1] = {thing({}, 6), walker};
    for (int i = 0; i < Effects; ++i)
        file.things[2].push_back(thing({}, uint32(7 + i)));
    while (file.things[2].size() < FirstAura - 1)
        file.things[2].push_back(thing({}, 1));
    for (int id = FirstAura; id <= LastAura; ++id) {
        fixturegen::Thing aura;
        aura.phases = AuraPhases;
        aura.sprites.assign(AuraPhases, AuraDisc);
        file.things[2].push_back(aura);
    }
    file.things[3] = {thing({}, 6)};
    return file;
}

std::vector<fixturegen::Picture> spritePictures()
{
    std::vector<fixturegen::Picture> pictures;
    for (int i = 0; i < Pictures; ++i)
        pictures.push_back(fixturegen::checkers({uint8(30 * i), 120, 60}, {90, uint8(11 * i), 200}, 4));
    pictures.push_back(fixturegen::disc({230, 230, 230}, 12));
    pictures.push_back(fixturegen::outfitMask());
    pictures.push_back(fixturegen::disc({240, 120, 40, 200}, 14));
    return pictures;
}

void place(int id, const Position& pos)
{
    g_map.addThing(Item::create(id), pos, Tile::StackByPriority);
}

// the window, the graphics, the game's classes and assets, and the filled map
void setUp()
{
    g_appIdentity.setCompactName("Vorlan Client");
    g_window = std::make_unique<SDLWindow>();
    g_window->init();
    g_graphics.init();
    g_graphics.resize(g_window->getSize());
    bench::loadDrawnThings(things(), spritePictures());
    for (const fixturegen::ImageFile& file : fixturegen::effectImageFiles()) {
        const std::filesystem::path name = std::filesystem::path("/") / file.name;
        if (!g_resources.makeDir(name.parent_path().string()) ||
            !g_resources.writeFileContents(name.string(), file.bytes))
            std::abort();
    }
    g_map.init();
    g_clock.update(0);
    g_map.setCentralPosition(Camera);
    const AwareRange& range = g_map.getAwareRange();
    for (int y = -range.top; y <= range.bottom; ++y)
        for (int x = -range.left; x <= range.right; ++x) {
            const Position pos = Camera.translated(x, y);
            place(Ground, pos);
            place(Border, pos);
            place(Stone, pos);
            place(Coin, pos);
            // the roofs of floor 6 lie over the tiles they cover, off the camera's column
            if (x > 2 || y > 2) place(Roof, pos.translated(1, 1, -1));
        }
}

// 200 creatures over the 15 × 11 tiles of the view, some two to a tile, each in its own colours;
// decorated, each with a double aura, nine forge stars and three rocks circling for the whole run
std::vector<CreaturePtr> placeWalkers(bool decorated)
{
    std::vector<CreaturePtr> walkers;
    for (int i = 0; i < Walkers; ++i) {
        const CreaturePtr walker = Creature::create();
        Outfit outfit;
        outfit.setId(WalkerLook);
        outfit.setHead(i % 133);
        outfit.setBody((i * 7) % 133);
        outfit.setLegs((i * 13) % 133);
        outfit.setFeet((i * 29) % 133);
        walker->setOutfit(outfit);
        walker->setDirection(Qrv::Direction(i % 4));
        if (decorated) {
            walker->setAuraFlags(AuraElementFirst | AuraElementSecond);
            walker->setForgeOrbit(17);
            walker->startRockOrbit(3, 60000, true, Position());
        }
        g_map.addThing(walker, Camera.translated(i % 15 - 7, i / 15 % 11 - 5), Tile::StackByPriority);
        walkers.push_back(walker);
    }
    return walkers;
}

// a walker whose step ended steps again onto its tile from the one south of it
void keepWalking(const std::vector<CreaturePtr>& walkers)
{
    for (const CreaturePtr& walker : walkers)
        if (!walker->isWalking()) walker->walk(walker->getPosition().translated(0, 1), walker->getPosition());
}

// One step of driven time: 1/60 s, an effect every third frame (20 a second) near the camera.
void advance(int frame)
{
    g_clock.update(int64(frame) * 1000000 / 60);
    g_dispatcher.poll();
    if (frame % 3 == 0) {
        const EffectPtr effect = Effect::create();
        effect->setId(uint32(1 + frame % Effects));
        g_map.addThing(effect, Camera.translated(frame % 11 - 5, frame % 7 - 3), 0);
    }
}

// what a frame asked the painter to draw, to draw it again straight
class CapturePainter : public RecordingPainter
{
public:
    struct Sprite {
        Rect dest;
        TexturePtr texture;
        Rect source;
    };
    CapturePainter() : RecordingPainter(false) {}
    void drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override
    {
        sprites.push_back({dest, texture, src});
    }
    std::vector<Sprite> sprites;
};

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

enum class Scene { Plain, Walkers, DecoratedWalkers };

// the median frames of the scene without creatures and with plain walkers, for the cases after
double g_sceneMedian = 0, g_walkersMedian = 0;

void drawFrames(benchmark::State& state, Scene scene)
{
    static const bool ready = (setUp(), true);
    (void)ready;
    const bool withWalkers = scene != Scene::Plain;
    const std::vector<CreaturePtr> walkers =
        withWalkers ? placeWalkers(scene == Scene::DecoratedWalkers) : std::vector<CreaturePtr>();
    const MapViewPtr view(new MapView);
    g_map.addMapView(view.get());
    view->optimizeForSize(Dest.size());
    view->setCameraPosition(Camera);
    int frame = 0;
    for (; frame < WarmUpFrames; ++frame) {
        keepWalking(walkers);
        advance(frame);
        view->draw(Dest);
        glFinish();
    }
    std::vector<CapturePainter::Sprite> sprites;
    {
        CapturePainter capture;
        view->draw(Dest);
        // the frame buffer's own copy is the reference's too
        for (const CapturePainter::Sprite& sprite : capture.sprites)
            if (sprite.texture != view->getFrameBuffer()->getTexture()) sprites.push_back(sprite);
    }
    const FrameBufferPtr straight = g_framebuffers.createFrameBuffer();
    straight->resize(view->getFrameBuffer()->getSize());
    const Rect source = view->framebufferSourceRect(Dest.size());

    g_renderProfile.enabled = true;
    g_renderProfile.stats = RenderProfile::Stats{};
    std::vector<double> ours, reference;
    for (auto _ : state) {
        keepWalking(walkers);
        advance(frame++);
        const Clock::time_point start = Clock::now();
        view->draw(Dest);
        glFinish();
        ours.push_back(millisSince(start));
        state.SetIterationTime(ours.back() / 1000);

        // the painter's counts are the view's alone
        g_renderProfile.enabled = false;
        const Clock::time_point straightStart = Clock::now();
        straight->bind();
        g_painter->setColor(Color::black);
        g_painter->drawFilledRect(Rect(Point(0, 0), straight->getSize()));
        g_painter->setColor(Color::white);
        g_painter->beginMapBatch();
        for (const CapturePainter::Sprite& sprite : sprites)
            g_painter->drawTexturedRect(sprite.dest, sprite.texture, sprite.source);
        g_painter->endMapBatch();
        straight->release();
        straight->draw(Dest, source);
        glFinish();
        reference.push_back(millisSince(straightStart));
        g_renderProfile.enabled = true;
    }
    g_renderProfile.enabled = false;
    const RenderProfile::Stats& stats = g_renderProfile.stats;
    const double redraws = std::max(1.0, double(stats.mapRedraws));
    state.counters["median_ms"] = percentile(ours, 0.5);
    state.counters["p95_ms"] = percentile(ours, 0.95);
    state.counters["straight_median_ms"] = percentile(reference, 0.5);
    state.counters["straight_p95_ms"] = percentile(reference, 0.95);
    state.counters["sprites"] = double(sprites.size());
    state.counters["batches"] = stats.batches / redraws;
    state.counters["draws"] = stats.spriteDraws / redraws;
    state.counters["tex_changes"] = stats.textureChanges / redraws;
    state.counters["not_in_atlas"] = stats.notInAtlasDraws / redraws;
    std::printf("frames %d: median %.2f ms (straight %.2f), p95 %.2f ms (straight %.2f), ratio of medians %.2f, "
                "%.0f fps; per redraw: %.1f draw calls, %.1f batches, %.1f texture changes, %.1f not in the atlas, "
                "%zu sprites\n",
                int(ours.size()), percentile(ours, 0.5), percentile(reference, 0.5), percentile(ours, 0.95),
                percentile(reference, 0.95), percentile(ours, 0.5) / percentile(reference, 0.5),
                1000 / percentile(ours, 0.5), stats.spriteDraws / redraws, stats.batches / redraws,
                stats.textureChanges / redraws, stats.notInAtlasDraws / redraws, sprites.size());
    if (scene == Scene::Walkers && g_sceneMedian > 0)
        std::printf("with %d walkers: %.0f fps, %.2f of the scene without them (%.0f fps)\n", Walkers,
                    1000 / percentile(ours, 0.5), g_sceneMedian / percentile(ours, 0.5), 1000 / g_sceneMedian);
    if (scene == Scene::DecoratedWalkers && g_walkersMedian > 0)
        std::printf("with %d decorated walkers: %.0f fps, %.2f of the plain walkers' (%.0f fps)\n", Walkers,
                    1000 / percentile(ours, 0.5), g_walkersMedian / percentile(ours, 0.5), 1000 / g_walkersMedian);
    if (scene == Scene::Plain) g_sceneMedian = percentile(ours, 0.5);
    if (scene == Scene::Walkers) g_walkersMedian = percentile(ours, 0.5);
    for (const CreaturePtr& walker : walkers) {
        walker->stopWalk();
        g_map.removeThing(walker);
    }
    g_map.removeMapView(view.get());
}

void BM_MapViewFrame(benchmark::State& state)
{
    drawFrames(state, Scene::Plain);
}
BENCHMARK(BM_MapViewFrame)->Iterations(Frames)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MapViewWalkers(benchmark::State& state)
{
    drawFrames(state, Scene::Walkers);
}
BENCHMARK(BM_MapViewWalkers)->Iterations(Frames)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MapViewDecoratedWalkers(benchmark::State& state)
{
    drawFrames(state, Scene::DecoratedWalkers);
}
BENCHMARK(BM_MapViewDecoratedWalkers)->Iterations(Frames)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
