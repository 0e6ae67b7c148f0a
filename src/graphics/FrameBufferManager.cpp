/*
 * Keeps a reference to every frame buffer it makes, so none is destroyed before terminate drops
 * the list.
 */
#include "graphics/FrameBufferManager.h"

#include "graphics/FrameBuffer.h"

FrameBufferManager g_framebuffers;

FrameBufferPtr FrameBufferManager::createFrameBuffer()
{
    FrameBufferPtr frameBuffer(new FrameBuffer);
    m_frameBuffers.push_back(frameBuffer);
    return frameBuffer;
}

void FrameBufferManager::terminate()
{
    m_frameBuffers.clear();
}
