/*
 * Limits the frames in flight: push appends a fence at the back and retires from the front, so
 * fences are waited for in the order they were inserted.
 */
#include "graphics/FenceQueue.h"

#include "foundation/RenderProfile.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsDriver.h"

FenceQueue::~FenceQueue()
{
    clear();
}

void FenceQueue::push(int depth)
{
    if (!g_graphics.canUseSync()) return;
    if (void* fence = graphicsdriver::insertFence()) m_fences.push_back(fence);
    // Runs even when no fence could be made; depth 0 waits for the frame just pushed.
    while (int(m_fences.size()) > depth) {
        void* oldest = m_fences.front();
        m_fences.pop_front();
        {
            RenderProfile::ScopedTimer timer(RenderProfile::g_renderProfile.stats.gpuWaitNs);
            graphicsdriver::waitFence(oldest, WaitTimeoutNs);
        }
        graphicsdriver::deleteFence(oldest);
    }
}

void FenceQueue::clear()
{
    // the context and its fences may already be gone
    if (!m_fences.empty() && g_graphics.canUseSync())
        for (void* fence : m_fences)
            graphicsdriver::deleteFence(fence);
    // Forgotten even when they could not be deleted.
    m_fences.clear();
}
