#pragma once

#include "foundation/stdext/types.h"

// Counts the frames of one pane per second and, with a limit, says when the next frame is due and
// how long the loop may sleep until then. Reads only g_clock, refreshed once per loop iteration.
class FrameCounter
{
public:
    enum { MaxFpsLimit = 1000 };

    FrameCounter();

    // Clamped to 0..1000; 0 takes the limit away. The next frame is due at once.
    void setMaxFps(int maxFps);
    int getMaxFps() const { return m_maxFps; }
    int getLastFps() const { return m_lastFps; }
    int64 getFrameDelay() const { return m_frameDelay; }
    int64 getNextRender() const { return m_nextRender; }

    bool canRender() const;
    // One drawn frame; the next is due one frame delay after this one was due, or after now when
    // the loop fell behind by more than a frame (no burst of frames to catch up).
    void countFrame();
    // Closes the one-second window when it is over: true exactly then.
    bool update();
    // 0 when a frame is due or there is no limit.
    int getMaxSleepMicros() const;

private:
    int m_frames = 0;
    int m_lastFps = 0;
    int m_maxFps = 0;
    int64 m_frameDelay = 0;
    int64 m_nextRender = 0;
    int64 m_lastSecondUpdate;
};
