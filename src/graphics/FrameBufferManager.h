#pragma once

#include "graphics/GraphicsDeclarations.h"

#include <vector>

// Makes the frame buffers and drops them at shutdown; holders of one keep theirs alive.
class FrameBufferManager
{
public:
    FrameBufferPtr createFrameBuffer();
    // Called by g_graphics.
    void terminate();

private:
    std::vector<FrameBufferPtr> m_frameBuffers;
};

extern FrameBufferManager g_framebuffers;
