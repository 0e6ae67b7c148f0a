#pragma once

#include "foundation/Size.h"
#include "foundation/stdext/types.h"
#include "graphics/CoordsBuffer.h"
#include "graphics/FenceQueue.h"
#include "graphics/GraphicsDeclarations.h"
#include "graphics/TileCoverage.h"
#include "ui/Application.h"
#include "ui/FrameCounter.h"
#include "ui/RenderProfiler.h"

struct InputEvent;

// The application of the window: it adds the window, the widgets, the graphics and the sound to
// the start-up and shut-down orders, routes the window's callbacks and runs the one main loop.
// The loop draws two panes: the background (the game map) on every drawn frame, and the
// foreground (the widgets), which with a foreground limit is cached in a frame buffer or a copy of
// the back buffer and redrawn only on request or on an adaptive interval of 16 to 33 ms. The
// background limit paces the whole loop. Main thread only.
class GraphicalApplication : public Application
{
public:
    // the foreground redraw interval, microseconds: widened after an expensive redraw
    enum { MinForegroundInterval = 16000, MaxForegroundInterval = 33000, ExpensiveRedraw = 4000 };
    // a wait shorter than this is not slept: the loop polls again at once
    enum { MinSleepMicros = 4000, HiddenSleepMillis = 11, MaxGpuQueueDepth = 8 };

    void init(std::vector<std::string>& args) override;
    void deinit() override;
    void terminate() override;
    void run() override;
    void poll() override;
    void close() override;

    // the window's callbacks
    void resize(const Size& size);
    void inputEvent(const InputEvent& event);

    // The cached foreground is redrawn at the next drawn frame, whatever the limits say.
    void repaint() { m_mustRepaint = true; }
    bool mustRepaint() const { return m_mustRepaint; }
    // done when the foreground is redrawn
    void clearRepaint() { m_mustRepaint = false; }

    bool isOnInputEvent() { return m_onInputEvent; }
    void setForegroundPaneMaxFps(int maxFps) { m_foregroundFrameCounter.setMaxFps(maxFps); }
    void setBackgroundPaneMaxFps(int maxFps) { m_backgroundFrameCounter.setMaxFps(maxFps); }
    int getForegroundPaneFps() { return m_foregroundFrameCounter.getLastFps(); }
    int getBackgroundPaneFps() { return m_backgroundFrameCounter.getLastFps(); }
    int getForegroundPaneMaxFps() { return m_foregroundFrameCounter.getMaxFps(); }
    int getBackgroundPaneMaxFps() { return m_backgroundFrameCounter.getMaxFps(); }

    // what holds the cached foreground, for those who look at the loop from outside
    bool hasForegroundTexture() const { return bool(m_foregroundTexture); }
    const FrameBufferPtr& getForegroundFrameBuffer() const { return m_foregroundFrameBuffer; }
    int getGpuQueueDepth() const { return m_gpuQueueDepth; }
    size_t getFencesInFlight() const { return m_fences.size(); }

private:
    // one pass of the loop: poll, draw when the background limit allows, swap, count, sleep
    void iterate();
    // with caching: the foreground into its cache when due, then the background under it
    void drawCachedPanes(bool redrawForeground);
    void redrawForeground();
    // the next foreground redraw after one that took elapsed microseconds
    void scheduleForeground(int64 elapsed);
    // after every swap: the GPU fence queue, set up at the first swap of the process
    void gpuQueueStep();
    bool isCaching();
    RenderProfiler::Context profileContext() const;

    bool m_onInputEvent = false;
    bool m_mustRepaint = false;
    FrameCounter m_backgroundFrameCounter;
    FrameCounter m_foregroundFrameCounter;
    // the foreground's cache: the frame buffer, or without one a copy of the back buffer
    TexturePtr m_foregroundTexture;
    FrameBufferPtr m_foregroundFrameBuffer;
    // What the last redraw drew into the frame buffer, which is transparent everywhere else: the
    // cache is laid over the background there alone, the same picture for a fraction of the
    // blending. Everything until the first redraw into a frame buffer of this size; under
    // another painter than the one that marked it (one set while the loop runs) the cache is
    // laid whole until the next redraw.
    TileCoverage m_foregroundCoverage;
    const Painter* m_coveragePainter = nullptr;
    CoordsBuffer m_overlayCoords;

    // of one run: wall-clock microseconds
    int64 m_foregroundInterval = MinForegroundInterval;
    int64 m_nextForegroundUpdate = 0;

    // of the process, from the first swap on
    FenceQueue m_fences;
    bool m_gpuQueueConfigured = false;
    bool m_syncSupported = false;
    int m_gpuQueueDepth = 0;

    RenderProfiler m_profiler;
};

extern GraphicalApplication g_app;
