/*
 * Brings the window, interface, graphics and sound up and down around the base application and
 * runs the loop that polls, draws and sleeps. The callbacks set in init() lead into resize(),
 * inputEvent() and close(); resize() also chooses where the foreground is cached and asks for a
 * repaint. On a visible pass, iterate() lets the background counter decide whether to draw, then
 * either goes through the cache or renders both panes directly. Both counters read g_clock, so the
 * loop must refresh it on each pass, while the adaptive foreground schedule reads stdext::micros()
 * itself.
 */
#include "ui/GraphicalApplication.h"

#include "foundation/Clock.h"
#include "foundation/Logger.h"
#include "foundation/RenderProfile.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/time.h"
#include "graphics/FrameBuffer.h"
#include "graphics/FrameBufferManager.h"
#include "graphics/Graphics.h"
#include "graphics/Painter.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "particles/ParticleManager.h"
#include "platform/Mouse.h"
#include "platform/PlatformWindow.h"
#include "script/LuaInterface.h"
#include "sound/SoundManager.h"
#include "ui/UIManager.h"
#include "ui/UIWidget.h"

#include <algorithm>
#include <cstdlib>

GraphicalApplication g_app;

namespace
{

// Marks a stretch of work as done on behalf of the user's input: scripts ask isOnInputEvent.
class OnInputEvent
{
public:
    // Holds a reference, so the flag must outlive the guard. The destructor clears it on each way
    // out of the scope, an exception included.
    explicit OnInputEvent(bool& flag) : m_flag(flag) { m_flag = true; }
    ~OnInputEvent() { m_flag = false; }
    OnInputEvent(const OnInputEvent&) = delete;
    OnInputEvent& operator=(const OnInputEvent&) = delete;

private:
    bool& m_flag;
};

// VORLAN_GPU_QUEUE: frames of GPU lag allowed, 0 (none) when absent or not a number.
int gpuQueueDepthFromEnvironment()
{
    // strtol gives 0 for text that doesn't start with a number and ignores what follows one: "3x"
    // gives 3, "-1" is clamped to 0 and "12" to 8.
    const char* value = std::getenv("VORLAN_GPU_QUEUE");
    if (!value) return 0;
    const long depth = std::strtol(value, nullptr, 10);
    return int(std::clamp<long>(depth, 0, GraphicalApplication::MaxGpuQueueDepth));
}

} // namespace

void GraphicalApplication::init(std::vector<std::string>& args)
{
    Application::init(args);
    g_window->init();
    g_window->hide();
    g_window->setResizeCallback([this](const Size& size) { resize(size); });
    g_window->setInputCallback([this](const InputEvent& event) { inputEvent(event); });
    g_window->setCloseCallback([this] { close(); });
    g_mouse.init();
    g_ui.init();
    g_graphics.init();
    // Called by hand once graphics are up, because resize() asks g_graphics for its limits; this
    // gives the foreground its cache before the first frame.
    resize(g_window->getSize());
    g_sounds.init();
}

void GraphicalApplication::deinit()
{
    g_window->hide();
    Application::deinit();
}

void GraphicalApplication::terminate()
{
    g_particles.terminate();
    g_ui.terminate();
    Application::terminate();
    // The terminated mark is taken back here and set again at the end, so that it stands only once
    // sound, mouse, graphics and window are down too.
    setTerminated(false);
    g_sounds.terminate();
    g_mouse.terminate();
    // The cache's texture and frame buffer are graphics resources, so these references go before
    // graphics and the window shut down.
    m_foregroundTexture = nullptr;
    m_foregroundFrameBuffer = nullptr;
    g_graphics.terminate();
    g_window->terminate();
    setTerminated(true);
}

void GraphicalApplication::poll()
{
    auto& stats = RenderProfile::g_renderProfile.stats;
    {
        // Sound, particles and textures share one counter; window input and the base poll have
        // their own, so a slow poll can be traced to one of the three.
        RenderProfile::ScopedTimer timer(stats.pollOtherNs);
        g_sounds.poll();
    }
    {
        RenderProfile::ScopedTimer timer(stats.pollInputNs);
        g_window->poll();
    }
    {
        RenderProfile::ScopedTimer timer(stats.pollOtherNs);
        g_particles.poll();
        g_textures.poll();
    }
    RenderProfile::ScopedTimer timer(stats.pollNetLuaNs);
    Application::poll();
}

void GraphicalApplication::close()
{
    OnInputEvent handling(m_onInputEvent);
    Application::close();
}

void GraphicalApplication::inputEvent(const InputEvent& event)
{
    OnInputEvent handling(m_onInputEvent);
    g_ui.inputEvent(event);
}

void GraphicalApplication::resize(const Size& size)
{
    {
        OnInputEvent handling(m_onInputEvent);
        g_graphics.resize(size);
        g_ui.resize(size);
    }
    const int maxSize = g_graphics.getMaxTextureSize();
    // Both sides must fit into one texture: with a maximum of 4096, a 5120x1440 window gets no
    // frame buffer and depends on the back buffer copy.
    if (g_graphics.canUseFBO() && size.width() <= maxSize && size.height() <= maxSize) {
        if (!m_foregroundFrameBuffer) {
            m_foregroundFrameBuffer = g_framebuffers.createFrameBuffer();
            m_foregroundFrameBuffer->setSmooth(false);
        }
        m_foregroundFrameBuffer->resize(size);
        m_foregroundCoverage.reset(m_foregroundFrameBuffer->getSize());
        // The resized buffer holds no finished foreground yet, so everything counts as covered and
        // drawCachedPanes() lays it whole.
        m_foregroundCoverage.markAll();
    } else {
        m_foregroundFrameBuffer = nullptr;
    }
    // while a frame buffer holds the foreground, a copy made before stays as it was
    if (!m_foregroundFrameBuffer && g_graphics.canCacheBackbuffer()) {
        m_foregroundTexture = TexturePtr(new Texture(size, Texture::Use::Drawing));
        m_foregroundTexture->setUpsideDown(true);
    }
    m_mustRepaint = true;
}

void GraphicalApplication::run()
{
    m_running = true;
    stdext::set_timer_resolution(true);
    m_profiler.start();

    g_clock.update();
    poll();
    g_clock.update();
    g_window->show();
    poll();
    g_clock.update();

    g_lua.callGlobalField("g_app", "onRun");

    // Each run starts again at the shortest interval; 0 tells scheduleForeground() that no redraw
    // is planned yet.
    m_foregroundInterval = MinForegroundInterval;
    m_nextForegroundUpdate = 0;
    while (!m_stopping)
        iterate();

    // Fences are let go here, while graphics are still up; terminate() comes later.
    m_fences.clear();
    stdext::set_timer_resolution(false);
    RenderProfile::end();
    // Reset so that a later run() enters its loop.
    m_stopping = false;
    m_running = false;
}

void GraphicalApplication::iterate()
{
    m_profiler.beginIteration();
    poll();
    m_profiler.endPoll();

    if (!g_window->isVisible()) {
        stdext::millisleep(HiddenSleepMillis);
        // The early return skips the clock update further down, so the hidden window needs its own
        // or time would stand still for the counters.
        g_clock.update();
        return;
    }

    const bool caching = isCaching();
    if (m_backgroundFrameCounter.canRender()) {
        // Without a repaint request, both the foreground limit and the adaptive interval must
        // agree. As this is asked only when the background may draw, the foreground can't be
        // redrawn more often than the background.
        const bool redrawForeground =
            m_mustRepaint || (m_foregroundFrameCounter.canRender() && stdext::micros() >= m_nextForegroundUpdate);
        // Cleared before drawing, so that a repaint() called while the panes are drawn survives
        // for the next frame.
        if (redrawForeground) clearRepaint();
        m_profiler.beginFrame();

        if (caching) {
            drawCachedPanes(redrawForeground);
        } else {
            m_foregroundFrameCounter.countFrame();
            m_backgroundFrameCounter.countFrame();
            g_ui.render(Fw::BothPanes);
        }
        m_profiler.beginSwap();
        g_window->swapBuffers();
        // Runs before endFrame(), so any time spent here counts as swap time in the profile.
        gpuQueueStep();
        m_profiler.endFrame([this] { return profileContext(); });
    }

    g_clock.update();
    if (m_backgroundFrameCounter.update())
        g_lua.callGlobalField("g_app", "onFps", m_backgroundFrameCounter.getLastFps());
    m_foregroundFrameCounter.update();

    const int sleep = m_backgroundFrameCounter.getMaxSleepMicros();
    // With 10000 microseconds left the loop sleeps them all; with 3000 it goes straight back to
    // polling.
    if (sleep >= MinSleepMicros) {
        RenderProfile::ScopedTimer timer(RenderProfile::g_renderProfile.stats.sleepNs);
        stdext::precise_sleep(unsigned(sleep));
    }
}

RenderProfiler::Context GraphicalApplication::profileContext() const
{
    return {m_backgroundFrameCounter.getMaxFps(), m_foregroundFrameCounter.getMaxFps(),
            g_painter && g_painter->batchesMapDraws()};
}

bool GraphicalApplication::isCaching()
{
    return m_foregroundFrameCounter.getMaxFps() != 0 &&
           (m_foregroundFrameBuffer || (g_graphics.canCacheBackbuffer() && m_foregroundTexture));
}

void GraphicalApplication::drawCachedPanes(bool mustRedrawForeground)
{
    // The foreground comes first: without a frame buffer it is drawn on the back buffer, copied
    // and wiped, which would destroy a background already there.
    if (mustRedrawForeground) redrawForeground();

    m_backgroundFrameCounter.countFrame();
    g_ui.render(Fw::BackgroundPane);
    // Whatever color and opacity the background left behind must not tint the cached picture.
    g_painter->setColor(Color::white);
    g_painter->setOpacity(1.0f);
    const Rect rect(0, 0, g_painter->getResolution());
    if (!m_foregroundFrameBuffer) {
        g_painter->drawTexturedRect(rect, m_foregroundTexture, rect);
    } else if (m_foregroundCoverage.isFull() || g_painter != m_coveragePainter ||
               m_foregroundFrameBuffer->getSize() != rect.size()) {
        // the whole picture, stretched over the window when it has another size
        m_foregroundFrameBuffer->draw(rect);
    } else {
        // The buffer is kept between frames and only refilled; without the clear, rectangles of
        // earlier frames would be drawn again.
        m_overlayCoords.clear();
        m_foregroundCoverage.addMarkedRects(m_overlayCoords);
        g_painter->drawTextureCopy(m_overlayCoords, m_foregroundFrameBuffer->getTexture());
    }
}

void GraphicalApplication::redrawForeground()
{
    m_foregroundFrameCounter.countFrame();
    const int64 start = stdext::micros();

    if (m_foregroundFrameBuffer) m_foregroundFrameBuffer->bind();
    // The cache needs alpha of its own, starting fully transparent, for the background to show
    // through where no widget was drawn.
    g_painter->setAlphaWriting(true);
    g_painter->clear(Color::alpha);
    if (m_foregroundFrameBuffer) {
        m_foregroundCoverage.reset(g_painter->getResolution());
        g_painter->setCoverage(&m_foregroundCoverage);
        m_coveragePainter = g_painter;
    }
    g_ui.render(Fw::ForegroundPane);
    if (m_foregroundFrameBuffer) {
        // Detached before anything else is drawn, or the background's drawing would be marked as
        // foreground too.
        g_painter->setCoverage(nullptr);
        m_foregroundFrameBuffer->release();
    } else {
        m_foregroundTexture->copyFromScreen(Rect(0, 0, g_painter->getResolution()));
    }

    const int64 elapsed = stdext::micros() - start;
    if (RenderProfile::isEnabled()) RenderProfile::g_renderProfile.stats.uiDrawNs += elapsed * 1000;
    scheduleForeground(elapsed);

    // With the frame buffer released this clears the window's back buffer, and on the copy path
    // removes the foreground just drawn there.
    g_painter->clear(Color::black);
    g_painter->setAlphaWriting(false);
}

void GraphicalApplication::scheduleForeground(int64 elapsed)
{
    // Widens twice as fast as it narrows: from 16000, a redraw of 5000 microseconds gives 17000,
    // and a following one of 3000 gives 16500.
    if (elapsed > ExpensiveRedraw)
        m_foregroundInterval = std::min<int64>(m_foregroundInterval + 1000, MaxForegroundInterval);
    else
        m_foregroundInterval = std::max<int64>(m_foregroundInterval - 500, MinForegroundInterval);

    const int64 now = stdext::micros();
    // The first redraw, or one forced before its time, starts the schedule anew from now.
    if (now < m_nextForegroundUpdate || m_nextForegroundUpdate <= 0) {
        m_nextForegroundUpdate = now + m_foregroundInterval;
        return;
    }
    // Stepping from the due time keeps a steady pace: due at 100000 and done at 104000, the next
    // is due at 116000 with an interval of 16000. Done at 130000, that has passed already, so it
    // becomes 146000.
    m_nextForegroundUpdate += m_foregroundInterval;
    if (now > m_nextForegroundUpdate) m_nextForegroundUpdate = now + m_foregroundInterval;
}

void GraphicalApplication::gpuQueueStep()
{
    // The environment is read once, at the first swap; later changes to the variable have no
    // effect.
    if (!m_gpuQueueConfigured) {
        m_gpuQueueConfigured = true;
        m_syncSupported = g_graphics.canUseSync();
        m_gpuQueueDepth = gpuQueueDepthFromEnvironment();
        if (RenderProfile::isEnabled())
            g_logger.info(stdext::format("Render gpu-queue: %s (frames=%d, sync=%d)",
                                         m_syncSupported && m_gpuQueueDepth > 0 ? "on" : "off", m_gpuQueueDepth,
                                         m_syncSupported ? 1 : 0));
    }
    if (m_syncSupported && m_gpuQueueDepth > 0) m_fences.push(m_gpuQueueDepth);
}
