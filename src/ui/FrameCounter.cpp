/*
 * Limits the frame rate and counts the frames drawn, using the microsecond clock. The caller draws
 * when canRender allows it, then calls countFrame to set the next due time. update closes the
 * count about once a second, and getMaxSleepMicros tells how long the caller may wait.
 */
#include "ui/FrameCounter.h"

#include "foundation/Clock.h"

#include <algorithm>

FrameCounter::FrameCounter() : m_lastSecondUpdate(g_clock.micros()) {}

void FrameCounter::setMaxFps(int maxFps)
{
    m_maxFps = std::clamp(maxFps, 0, int(MaxFpsLimit));
    // A limit of 60 gives 16666 microseconds per frame; 0 means no limit.
    m_frameDelay = m_maxFps > 0 ? 1000000 / m_maxFps : 0;
    m_nextRender = 0;
}

bool FrameCounter::canRender() const
{
    return m_maxFps == 0 || m_nextRender == 0 || g_clock.micros() >= m_nextRender;
}

void FrameCounter::countFrame()
{
    ++m_frames;
    if (m_frameDelay == 0) {
        m_nextRender = 0;
        return;
    }
    const int64 now = g_clock.micros();
    // The first frame, or one drawn early, starts a new rhythm from now.
    if (m_nextRender <= 0 || m_nextRender > now) {
        m_nextRender = now + m_frameDelay;
        return;
    }
    // Adding to the due time rather than to now keeps small delays from piling up. With a delay of
    // 16666 and a frame due at 100000, drawing at 105000 makes the next due at 116666; drawing at
    // 120000 has missed that too, so it becomes 136666.
    m_nextRender += m_frameDelay;
    if (now > m_nextRender) m_nextRender = now + m_frameDelay;
}

bool FrameCounter::update()
{
    const int64 now = g_clock.micros();
    if (now - m_lastSecondUpdate < 1000000) return false;
    // The plain count since the last update that returned true, not scaled when more than a second
    // has passed.
    m_lastFps = m_frames;
    m_frames = 0;
    m_lastSecondUpdate = now;
    return true;
}

int FrameCounter::getMaxSleepMicros() const
{
    if (m_maxFps == 0 || m_nextRender == 0) return 0;
    const int64 left = m_nextRender - g_clock.micros();
    return left > 0 ? int(left) : 0;
}
