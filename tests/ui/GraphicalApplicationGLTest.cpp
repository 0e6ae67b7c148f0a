#include "api/framework/FrameworkApi.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Image.h"
#include "foundation/ResourceManager.h"
#include "graphics/FrameBuffer.h"
#include "graphics/Graphics.h"
#include "graphics/Painter.h"
#include "graphics/Texture.h"
#include "particles/ParticleEffect.h"
#include "particles/ParticleManager.h"
#include "particles/ParticleSystem.h"
#include "platform/PlatformWindow.h"
#include "platform/sdl/SDLWindow.h"
#include "script/LuaInterface.h"
#include "sound/SoundManager.h"
#include "sound/null/NullSoundDriver.h"
#include "support/BackBuffer.h"
#include "support/Backends.h"
#include "support/CaseNames.h"
#include "support/LogCapture.h"
#include "support/PinnedGLDriver.h"
#include "support/RecordingPainter.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "support/SimulatedTime.h"
#include "ui/GraphicalApplication.h"
#include "ui/UIManager.h"
#include "ui/UIWidget.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

// The application as the program starts it, on the SDL window under the X server the tests run
// under, in simulated time from the process's start on: every sleep of the loop moves the clock on
// at once, and every reading costs a little, so a loop that never sleeps advances too. The loop
// ends at a time the test schedules. The application runs once per process (its dispatcher is
// shut down for good at the end), so each test runs in a process of its own, as ctest runs them.
class MainLoop : public testing::Test
{
protected:
    enum { CostPerReading = 20 };

    void SetUp() override { startApplication(); }
    void TearDown() override
    {
        g_app.deinit();
        log.reset();
        g_app.terminate();
    }

    // on the backends a test installs: SDL's window for the pictures, no sound
    void startApplication()
    {
        installWindow<SDLWindow>();
        g_sounds.setDriver(std::make_unique<NullSoundDriver>());
        g_app.setLuaFunctionsHook(&registerFrameworkApi);
        std::vector<std::string> args = {"quorvane"};
        g_app.init(args);
        log.emplace();
    }

    void run(const std::string& code) { g_lua.runBuffer(code, "@/test/chunk.lua"); }
    // runs the loop until the frame clock reaches stopMillis
    void runLoopUntil(int stopMillis)
    {
        g_dispatcher.scheduleEvent([] { g_app.exit(); }, stopMillis);
        g_app.run();
    }
    // at a frame-clock time, on the main thread inside the loop
    static void at(int millis, const std::function<void()>& what) { g_dispatcher.scheduleEvent(what, millis); }
    std::vector<int> intList(const std::string& global)
    {
        g_lua.getGlobal(global);
        return g_lua.popValue<std::vector<int>>();
    }
    // the "onFps" values and the frame-clock times they came at
    void recordFps()
    {
        run("fps, fpsTimes = {}, {} g_app.onFps = function(n) fps[#fps + 1] = n fpsTimes[#fpsTimes + 1] = "
            "g_clock.millis() end");
    }

    // background 60, foreground 20: the background at its limit, the foreground from its cache
    void expectThePanesPacedByTheirLimits()
    {
        // each second's foreground count is read before the foreground counter closes that second
        run("fps, foreground = {}, {} "
            "g_app.onFps = function(n) fps[#fps + 1] = n foreground[#foreground + 1] = g_app.getForegroundPaneFps() "
            "end "
            "g_app.setBackgroundPaneMaxFps(60) g_app.setForegroundPaneMaxFps(20)");
        runLoopUntil(6500);
        const std::vector<int> fps = intList("fps");
        ASSERT_EQ(fps.size(), 6u);
        // the first second includes the window coming up
        for (size_t i = 1; i < fps.size(); ++i)
            EXPECT_NEAR(fps[i], 60, 1) << "second " << i;
        // a second closes at a frame, so it may hold one foreground redraw more than its share
        std::vector<int> foreground = intList("foreground");
        foreground.erase(foreground.begin(), foreground.begin() + 2);
        foreground.push_back(g_app.getForegroundPaneFps());
        int redraws = 0;
        for (int count : foreground) {
            EXPECT_LE(count, 21);
            EXPECT_GE(count, 18);
            redraws += count;
        }
        // the seconds together hold no more than 20 a second, and the one redraw their closing frames add
        EXPECT_LE(redraws, 20 * int(foreground.size()) + 1);
    }

    // The last frame drawn, top row first, read between two iterations.
    static std::vector<uint8> shownPixels(const std::string& name)
    {
        const ImagePtr image = readBackBuffer(Rect(0, 0, g_window->getSize()));
        saveScreenshot(image, name);
        return image->getPixels();
    }

    // The cached foreground, top row first: the texture holds its rows upside down.
    static std::vector<uint8> foregroundPixels(const std::string& name)
    {
        const TexturePtr& texture = g_app.getForegroundFrameBuffer()->getTexture();
        const ImagePtr image(new Image(texture->getSize()));
        std::vector<uint8> rows(image->getPixels().size());
        glBindTexture(GL_TEXTURE_2D, texture->getId());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        const size_t row = size_t(image->getWidth()) * 4;
        for (int y = 0; y < image->getHeight(); ++y)
            std::copy_n(&rows[size_t(image->getHeight() - 1 - y) * row], row, image->getPixel(0, y));
        saveScreenshot(image, name);
        return image->getPixels();
    }

    SimulatedTime time{0, CostPerReading};
    std::optional<LogCapture> log;
};

// The application opens what the test installed and picks nothing of its own.
TEST_F(MainLoop, ComesUpOnTheBackendsTheTestInstalled)
{
    EXPECT_NE(dynamic_cast<SDLWindow*>(g_window.get()), nullptr);
    // on the window's context
    EXPECT_TRUE(g_graphics.ok());
    const auto* driver = dynamic_cast<NullSoundDriver*>(&g_sounds.driver());
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->hasDevice());
    EXPECT_TRUE(g_sounds.isAudioEnabled());
}

TEST_F(MainLoop, TheBackgroundLimitPacesTheLoopAndTheForegroundLimitItsCache)
{
    ASSERT_TRUE(g_app.getForegroundFrameBuffer());
    EXPECT_FALSE(g_app.hasForegroundTexture());
    expectThePanesPacedByTheirLimits();
}

// The foreground lands in its frame buffer: the widgets' look on a transparent picture.
TEST_F(MainLoop, TheForegroundIsDrawnIntoItsFrameBuffer)
{
    run("local box = UIWidget.create() box:setParent(g_ui.getRootWidget()) "
        "box:setRect({x = 10, y = 10, width = 50, height = 40}) g_ui.setDebugBoxesDrawing(true) "
        "g_app.setBackgroundPaneMaxFps(60) g_app.setForegroundPaneMaxFps(20)");
    runLoopUntil(1000);
    const FrameBufferPtr& frameBuffer = g_app.getForegroundFrameBuffer();
    ASSERT_TRUE(frameBuffer);
    const TexturePtr& texture = frameBuffer->getTexture();
    ASSERT_EQ(texture->getSize(), g_window->getSize());
    const int width = texture->getWidth(), height = texture->getHeight();
    std::vector<uint8> pixels(size_t(width) * size_t(height) * 4);
    glBindTexture(GL_TEXTURE_2D, texture->getId());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // rows upside down in the texture
    const auto pixel = [&](int x, int y) {
        const uint8* p = &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    std::vector<uint8> shot;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            for (int channel : pixel(x, y))
                shot.push_back(uint8(channel));
    saveScreenshot(ImagePtr(new Image(Size(80, 80), 4, shot.data())), "foreground-frame-buffer");

    EXPECT_EQ(pixel(10, 10), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(59, 49), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(30, 30)[3], 0);
    EXPECT_EQ(pixel(70, 70)[3], 0);
}

TEST_F(MainLoop, WithoutAForegroundLimitBothPanesAreDrawnEveryFrame)
{
    run("g_app.setBackgroundPaneMaxFps(60)");
    runLoopUntil(2500);
    EXPECT_NEAR(g_app.getBackgroundPaneFps(), 60, 1);
    EXPECT_EQ(g_app.getForegroundPaneFps(), g_app.getBackgroundPaneFps());
}

// What one drawn frame asks of the painter, with the widgets' debug boxes marking the foreground.
TEST_F(MainLoop, ACachedFrameLaysTheForegroundCopyOverTheBackground)
{
    run("local box = UIWidget.create() box:setParent(g_ui.getRootWidget()) "
        "box:setRect({x = 10, y = 10, width = 50, height = 40}) g_ui.setDebugBoxesDrawing(true) "
        "g_app.setBackgroundPaneMaxFps(60) g_app.setForegroundPaneMaxFps(20)");
    std::optional<RecordingPainter> painter;
    at(1000, [&] {
        painter.emplace();
        painter->setResolution(g_window->getSize());
    });
    at(1100, [&] { g_app.exit(); });
    runLoopUntil(2000);
    const std::vector<std::string> calls = painter->take();
    painter.reset();
    const std::string window =
        "0,0-" + std::to_string(g_window->getWidth() - 1) + "," + std::to_string(g_window->getHeight() - 1);
    // the whole cached foreground over the whole window
    const std::string overlay = "texture " + window + " from " + window;
    // the foreground between its two clears; the background pane (the root's opacity, no look);
    // then the copy of the foreground over it
    const std::vector<std::string> redraw = {"clear", "color #00ff00ff", "outline 10,10-59,49 1", "opacity 1", "clear"};
    const std::vector<std::string> laid = {"opacity 1", "color #ffffffff", "opacity 1", overlay};
    int frames = 0, redraws = 0;
    for (size_t i = 0; i < calls.size();) {
        if (std::equal(redraw.begin(), redraw.end(), calls.begin() + long(i),
                       calls.begin() + long(std::min(calls.size(), i + redraw.size())))) {
            ++redraws;
            i += redraw.size();
        }
        ASSERT_LE(i + laid.size(), calls.size()) << "a frame cut short at call " << i;
        ASSERT_TRUE(std::equal(laid.begin(), laid.end(), calls.begin() + long(i))) << "call " << i << ": " << calls[i];
        i += laid.size();
        ++frames;
    }
    // a tenth of a second at 60 and 20 frames a second
    EXPECT_NEAR(frames, 6, 1);
    EXPECT_NEAR(redraws, 2, 1);
}

// fills its rect in the background pane and draws nothing in the foreground
class BackgroundFill : public UIWidget
{
public:
    void drawSelf(Fw::DrawPane drawPane) override
    {
        if (!(drawPane & Fw::BackgroundPane)) return;
        g_painter->setColor(Color(uint8(200), uint8(30), uint8(30)));
        g_painter->drawFilledRect(getRect());
    }
};

// The cache is laid over the background only where the last redraw drew; the frame shows what
// the whole copy laid over it would: every pixel is the cache's over the background's, also
// around a turned widget and a clipped child.
TEST_F(MainLoop, TheShownFrameIsTheWholeForegroundCopyOverTheBackground)
{
    g_lua.registerClass<BackgroundFill, UIWidget>();
    const UIWidgetPtr fill(new BackgroundFill);
    g_ui.getRootWidget()->addChild(fill);
    fill->setRect(Rect(0, 0, g_window->getSize()));
    run("local function box(parent, x, y, width, height, color) "
        "  local b = UIWidget.create() b:setParent(parent) "
        "  b:setRect({x = x, y = y, width = width, height = height}) b:setBackgroundColor(color) return b "
        "end "
        "local root = g_ui.getRootWidget() "
        "box(root, 40, 40, 120, 60, '#3080c0a0') "
        "box(root, 300, 200, 80, 80, '#20e020ff'):setRotation(30) "
        "local panel = box(root, 500, 100, 100, 100, '#e0e02080') panel:setClipping(true) "
        "box(panel, 550, 150, 200, 30, '#2020e0c0') "
        "g_app.setBackgroundPaneMaxFps(60) g_app.setForegroundPaneMaxFps(20)");
    std::vector<uint8> shown, cache;
    at(1500, [&] {
        shown = shownPixels("cached-frame");
        cache = foregroundPixels("cached-foreground");
    });
    runLoopUntil(1600);
    ASSERT_EQ(shown.size(), cache.size());
    ASSERT_FALSE(shown.empty());
    const int background[3] = {200, 30, 30};
    int drawn = 0, worst = 0;
    for (size_t at = 0; at < cache.size(); at += 4) {
        const int alpha = cache[at + 3];
        drawn += alpha > 0;
        for (int channel = 0; channel < 3; ++channel) {
            const int laid = (cache[at + channel] * alpha + background[channel] * (255 - alpha) + 127) / 255;
            worst = std::max(worst, std::abs(laid - int(shown[at + channel])));
        }
    }
    EXPECT_LE(worst, 2);
    EXPECT_GT(drawn, 15000);
}

TEST_F(MainLoop, ARepaintRedrawsTheForegroundAtTheNextFrameWhateverTheLimit)
{
    run("g_app.setBackgroundPaneMaxFps(60) g_app.setForegroundPaneMaxFps(20)");
    g_dispatcher.cycleEvent([] { g_app.repaint(); }, 1);
    runLoopUntil(2500);
    EXPECT_NEAR(g_app.getForegroundPaneFps(), 60, 1);
}

// the driver reports a maximum texture size below the window's
class MainLoopOnASmallDriver : public MainLoop
{
protected:
    void SetUp() override
    {
        Graphics::DriverOverrides overrides;
        overrides.maxTextureSize = 512;
        g_graphics.setDriverOverrides(overrides);
        startApplication();
    }
};

TEST_F(MainLoopOnASmallDriver, AWindowOverTheMaximumTextureSizeGetsNoForegroundCache)
{
    ASSERT_GT(g_window->getWidth(), 512);
    EXPECT_FALSE(g_app.getForegroundFrameBuffer());
    EXPECT_FALSE(g_app.hasForegroundTexture());
    run("g_app.setBackgroundPaneMaxFps(60) g_app.setForegroundPaneMaxFps(20)");
    runLoopUntil(2500);
    EXPECT_NEAR(g_app.getBackgroundPaneFps(), 60, 1);
    EXPECT_EQ(g_app.getForegroundPaneFps(), g_app.getBackgroundPaneFps());
}

// the driver has no frame buffer objects: the foreground is cached in a copy of the back buffer
class MainLoopWithoutFrameBufferObjects : public MainLoop
{
protected:
    void SetUp() override
    {
        Graphics::DriverOverrides overrides;
        overrides.withoutFramebufferObjects = true;
        g_graphics.setDriverOverrides(overrides);
        startApplication();
    }
};

TEST_F(MainLoopWithoutFrameBufferObjects, CachesTheForegroundInACopyOfTheBackBuffer)
{
    ASSERT_FALSE(g_graphics.canUseFBO());
    ASSERT_TRUE(g_graphics.canCacheBackbuffer());
    EXPECT_FALSE(g_app.getForegroundFrameBuffer());
    EXPECT_TRUE(g_app.hasForegroundTexture());
    expectThePanesPacedByTheirLimits();
}

// effects made while the loop runs: it advances them and it drops them at shutdown
class MainLoopWithParticles : public MainLoop
{
protected:
    void TearDown() override
    {
        MainLoop::TearDown();
        EXPECT_TRUE(g_particles.getRunningEffects().empty());
        EXPECT_TRUE(g_particles.getEffectsTypes().empty());
    }

    ScratchDir dir;
};

TEST_F(MainLoopWithParticles, RunningEffectsAdvanceEveryFrameAndEndWithTheirLastParticle)
{
    // one still particle of half a second, from an emitter that ends at once; and a type that
    // outlives the loop
    dir.write("sparks.qvps", "Particle\n  name: p\n  velocity: 0\n  acceleration: 0\n  position-radius: 0\n"
                             "  duration: 0.5\nEffect\n  name: e\n  System\n    Emitter\n      particle-type: p\n"
                             "      burst-rate: 0.001\n      burst-count: 1\n      duration: 0.1\n");
    ASSERT_TRUE(g_resources.addSearchPath(dir.path()));
    ASSERT_TRUE(g_particles.importParticle("/sparks"));
    ParticleEffectPtr effect;
    size_t bornBy250 = 0, runningBy1500 = 1;
    at(500, [&] { effect = g_particles.createEffect("e"); });
    at(750, [&] { bornBy250 = effect && effect->hasSystems() ? effect->getSystems()[0]->getParticles().size() : 0; });
    at(2000, [&] { runningBy1500 = g_particles.getRunningEffects().size(); });
    runLoopUntil(2100);
    EXPECT_EQ(bornBy250, 1u);
    EXPECT_EQ(runningBy1500, 0u);
    EXPECT_FALSE(effect->hasSystems());
}

struct Pacing {
    int backgroundMaxFps;
    bool sleeps;
};

class MainLoopPacing : public MainLoop, public testing::WithParamInterface<Pacing>
{
};

TEST_P(MainLoopPacing, SleepsOnlyWhenAtLeastFourMillisecondsRemain)
{
    run("g_app.setBackgroundPaneMaxFps(" + std::to_string(GetParam().backgroundMaxFps) + ")");
    // from when the window is up
    at(500, [this] { time.clearSleeps(); });
    runLoopUntil(1500);
    const std::vector<int64> sleeps = time.sleeps();
    EXPECT_EQ(!sleeps.empty(), GetParam().sleeps) << sleeps.size() << " sleeps";
    if (GetParam().sleeps) {
        EXPECT_GT(g_app.getBackgroundPaneFps(), GetParam().backgroundMaxFps * 9 / 10);
    }
    // the sleep leaves 1.5 ms to yielding, rounded to whole milliseconds
    for (int64 sleep : sleeps)
        EXPECT_GE(sleep, 2000);
}

INSTANTIATE_TEST_SUITE_P(GraphicalApplication, MainLoopPacing,
                         testing::Values(Pacing{60, true}, Pacing{200, true}, Pacing{300, false}, Pacing{1000, false},
                                         Pacing{0, false}),
                         caseNamesBy([](const Pacing& p) { return std::to_string(p.backgroundMaxFps) + " fps"; }));

TEST_F(MainLoop, AHiddenWindowSleepsElevenMillisecondsAndGivesNoFps)
{
    recordFps();
    run("g_app.setBackgroundPaneMaxFps(60)");
    at(1500, [] { g_window->hide(); });
    at(4500, [this] {
        time.clearSleeps();
        g_window->show();
    });
    at(1600, [this] { time.clearSleeps(); });
    at(4400, [this] {
        const std::vector<int64> sleeps = time.sleeps();
        EXPECT_GT(sleeps.size(), 200u);
        EXPECT_TRUE(std::all_of(sleeps.begin(), sleeps.end(), [](int64 sleep) { return sleep == 11000; }));
    });
    runLoopUntil(6000);
    const std::vector<int> times = intList("fpsTimes");
    ASSERT_FALSE(times.empty());
    for (int when : times)
        EXPECT_FALSE(when > 1600 && when < 4500) << "onFps at " << when;
    // the second left open while hidden closes at the first frame after the window is back
    const auto after = std::find_if(times.begin(), times.end(), [](int when) { return when >= 4500; });
    ASSERT_NE(after, times.end());
    EXPECT_LT(*after, 4600);
}

TEST_F(MainLoop, RunsOnRunOnceAndEndsAfterTheIterationThatExits)
{
    run("runs, stoppingInExit = 0, nil "
        "g_app.onRun = function() runs = runs + 1 running = g_app.isRunning() end "
        "g_app.onExit = function() stoppingInExit = g_app.isStopping() end");
    runLoopUntil(500);
    g_lua.getGlobal("runs");
    EXPECT_EQ(g_lua.popValue<int>(), 1);
    g_lua.getGlobal("running");
    EXPECT_TRUE(g_lua.popValue<bool>());
    g_lua.getGlobal("stoppingInExit");
    EXPECT_FALSE(g_lua.popValue<bool>());
    EXPECT_FALSE(g_app.isRunning());
    EXPECT_FALSE(g_app.isStopping());
}

TEST_F(MainLoop, CloseHandlersRunAsUserInputScheduledEventsDoNot)
{
    run("g_app.onClose = function() inClose = g_app.isOnInputEvent() return true end "
        "inEvent = function() inScheduled = g_app.isOnInputEvent() end "
        "g_dispatcher.scheduleEvent(inEvent, 100)");
    at(200, [] { g_app.close(); });
    runLoopUntil(400);
    g_lua.getGlobal("inClose");
    EXPECT_TRUE(g_lua.popValue<bool>());
    g_lua.getGlobal("inScheduled");
    EXPECT_FALSE(g_lua.popValue<bool>());
    EXPECT_FALSE(g_app.isOnInputEvent());
}

struct GpuQueue {
    const char* profile;
    const char* queue;
    const char* line;
    int depth;
};

class MainLoopGpuQueue : public MainLoop, public testing::WithParamInterface<GpuQueue>
{
protected:
    // read when the loop starts and at the first swap
    void SetUp() override {}
    ScopedEnv profile{"VORLAN_RENDER_PROFILE", GetParam().profile};
    ScopedEnv queue{"VORLAN_GPU_QUEUE", GetParam().queue};
};

TEST_P(MainLoopGpuQueue, ReadsTheDepthOnceAndKeepsThatManyFramesInFlight)
{
    startApplication();
    ASSERT_TRUE(g_graphics.canUseSync());
    run("g_app.setBackgroundPaneMaxFps(100)");
    size_t mostInFlight = 0;
    const ScheduledEventPtr watch =
        g_dispatcher.cycleEvent([&] { mostInFlight = std::max(mostInFlight, g_app.getFencesInFlight()); }, 1);
    runLoopUntil(1000);
    // it would outlive what it writes to, in the shutdown's last poll
    watch->cancel();
    std::vector<std::string> lines;
    for (const std::string& text : log->texts())
        if (text.starts_with("Render gpu-queue")) lines.push_back(text);
    if (GetParam().line)
        EXPECT_EQ(lines, std::vector<std::string>{GetParam().line});
    else
        EXPECT_TRUE(lines.empty());
    EXPECT_EQ(g_app.getGpuQueueDepth(), GetParam().depth);
    EXPECT_EQ(mostInFlight, size_t(GetParam().depth));
    EXPECT_EQ(g_app.getFencesInFlight(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GraphicalApplication, MainLoopGpuQueue,
                         testing::Values(GpuQueue{"0", "3", "Render gpu-queue: on (frames=3, sync=1)", 3},
                                         GpuQueue{"0", "50", "Render gpu-queue: on (frames=8, sync=1)", 8},
                                         GpuQueue{"", "abc", "Render gpu-queue: off (frames=0, sync=1)", 0},
                                         GpuQueue{"1", "-2", "Render gpu-queue: off (frames=0, sync=1)", 0},
                                         GpuQueue{"1", nullptr, "Render gpu-queue: off (frames=0, sync=1)", 0},
                                         GpuQueue{nullptr, "2", nullptr, 2}),
                         caseNamesBy([](const GpuQueue& c) {
                             const auto shown = [](const char* value) {
                                 return value ? *value ? value : "empty" : "unset";
                             };
                             return std::string("profile ") + shown(c.profile) + " queue " + shown(c.queue);
                         }));

// The render profile of the loop, with the variable present.
class MainLoopProfiling : public MainLoop
{
protected:
    int profileBlocks()
    {
        const std::vector<std::string> texts = log->texts();
        return int(std::count_if(texts.begin(), texts.end(),
                                 [](const std::string& text) { return text.starts_with("Render profile: "); }));
    }

    ScopedEnv profile{"VORLAN_RENDER_PROFILE", ""};
};

TEST_F(MainLoopProfiling, ABlockEveryFiveSecondsOfDrawnFramesNoneWhileHiddenThenAtTheNextFrame)
{
    run("g_app.setBackgroundPaneMaxFps(60)");
    int whileHidden = -1, afterShown = -1;
    at(1000, [] { g_window->hide(); });
    at(7000, [&] {
        whileHidden = profileBlocks();
        g_window->show();
    });
    at(7050, [&] { afterShown = profileBlocks(); });
    runLoopUntil(12100);
    EXPECT_EQ(whileHidden, 0);
    EXPECT_EQ(afterShown, 1);
    // the period starts over at the report: the next one comes five seconds later
    EXPECT_EQ(profileBlocks(), 2);

    std::vector<std::string> lines;
    for (const std::string& text : log->texts())
        if (text.starts_with("Render ")) lines.push_back(text.substr(0, text.find_first_of(":=")));
    const std::vector<std::string> block = {"Render profile",          "Render stages",
                                            "Render worst-frame",      "Render worst-frame net/lua",
                                            "Render interval net/lua", "Render textures"};
    std::vector<std::string> expected = {"Render gpu-queue"};
    expected.insert(expected.end(), block.begin(), block.end());
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(lines, expected);
    EXPECT_NE(log->texts().at(1).find(" game-limit=60 ui-limit=0"), std::string::npos) << log->texts().at(1);
}

TEST_F(MainLoop, NoRenderLinesWithoutTheVariable)
{
    ScopedEnv unset("VORLAN_RENDER_PROFILE", nullptr);
    run("g_app.setBackgroundPaneMaxFps(60)");
    runLoopUntil(5500);
    for (const std::string& text : log->texts())
        EXPECT_FALSE(text.starts_with("Render ")) << text;
}

// A window holding only a particles widget, with the foreground cached: the effects move on in
// the background pane under the foreground's copy, in which the widget left its area open.
class MainLoopParticles : public MainLoop
{
protected:
    enum { Width = 200, Height = 150 };
    static const inline Rect Area{100, 100, Size(Width, Height)};

    ScratchDir dir;
};

TEST_F(MainLoopParticles, TwoCapturesDifferInsideTheWidgetAndNowhereElse)
{
    // sparks of 4 pixels flying out of the widget's centre, a new burst every 50 ms
    dir.write("particles/sparks.qvps",
              "Particle\n  name: spark\n  duration: 1\n  min-velocity: 40\n  max-velocity: 90\n"
              "  acceleration: 0\n  size: 4 4\n  colors: #ffff00 #ff0000\n"
              "  colors-stops: 0 1\nEffect\n  name: sparks\n  System\n    Emitter\n"
              "      particle-type: spark\n      burst-rate: 20\n      burst-count: 4\n");
    ASSERT_TRUE(g_resources.addSearchPath(dir.path()));
    ASSERT_TRUE(g_particles.importParticle("/particles/sparks"));
    // the window's look lies in the cached foreground, where the particles widget opens its area
    run("local window = UIWidget.create() window:setParent(g_ui.getRootWidget()) "
        "window:setRect({x = 50, y = 50, width = 300, height = 250}) window:setBackgroundColor('#406040') "
        "local p = UIParticles.create() p:setParent(window) "
        "p:setRect({x = 100, y = 100, width = 200, height = 150}) p:setBackgroundColor('#202060') "
        "p:addEffect('sparks') g_app.setBackgroundPaneMaxFps(60) g_app.setForegroundPaneMaxFps(20)");
    std::vector<uint8> first, second;
    at(1500, [&] { first = shownPixels("particles-widget-1"); });
    at(1700, [&] { second = shownPixels("particles-widget-2"); });
    runLoopUntil(1800);
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.empty());

    const int width = g_window->getWidth();
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < g_window->getHeight(); ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
            if (std::equal(&first[at], &first[at] + 3, &second[at])) continue;
            ++(Area.contains(Point(x, y)) ? changedInside : changedOutside);
        }
    EXPECT_GT(changedInside, 100);
    EXPECT_EQ(changedOutside, 0);
    // under the sparks the widget's look; around it the window, and outside that the loop's black
    const auto rgb = [&](int x, int y) {
        const uint8* p = &second[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(rgb(Area.left() + 1, Area.top() + 1), (std::vector<int>{0x20, 0x20, 0x60}));
    EXPECT_EQ(rgb(60, 60), (std::vector<int>{0x40, 0x60, 0x40}));
    EXPECT_EQ(rgb(10, 10), (std::vector<int>{0, 0, 0}));
}

} // namespace
