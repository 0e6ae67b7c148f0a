#include "graphics/FrameBuffer.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Painter.h"
#include "graphics/Texture.h"
#include "platform/PlatformWindow.h"

#include <algorithm>

uint32 FrameBuffer::m_boundFramebuffer = 0;

FrameBuffer::FrameBuffer()
{
    if (!g_graphics.canUseFBO()) return;
    m_framebuffer = graphicsdriver::createFramebuffer();
    if (m_framebuffer == 0) g_logger.fatal("Unable to create framebuffer object");
}

FrameBuffer::~FrameBuffer()
{
    if (m_framebuffer == 0) return;
    // deleting the bound one binds the back buffer in its place
    if (m_boundFramebuffer == m_framebuffer) m_boundFramebuffer = 0;
    // after terminate the context may be gone, and its frame buffers with it
    if (g_graphics.ok()) graphicsdriver::deleteFramebuffer(m_framebuffer);
}

void FrameBuffer::resize(const Size& size)
{
    if (m_texture && m_texture->getSize() == size) return;
    if (size.width() < 1 || size.height() < 1) {
        g_logger.logWithTraceback(Fw::LogError,
                                  stdext::format("invalid frame buffer size %dx%d", size.width(), size.height()),
                                  __PRETTY_FUNCTION__);
        return;
    }
    // too large for the driver: the texture has logged it and stayed empty
    TexturePtr texture(new Texture(size, Texture::Use::Drawing));
    if (texture->getId() == 0) return;
    texture->setSmooth(m_smooth);
    texture->setUpsideDown(true);

    if (m_framebuffer != 0) {
        // attached on the side: whatever is bound now, this one included, stays bound
        if (g_painter) g_painter->flushBatch();
        graphicsdriver::bindFramebuffer(m_framebuffer);
        const bool complete = graphicsdriver::attachFramebufferTexture(texture->getId());
        graphicsdriver::bindFramebuffer(m_boundFramebuffer);
        if (!complete) g_logger.fatal("Unable to setup framebuffer object");
    } else {
        TexturePtr backup(new Texture(size, Texture::Use::Drawing));
        if (backup->getId() == 0) return;
        backup->setUpsideDown(true);
        m_screenBackup = backup;
    }
    m_texture = texture;
}

void FrameBuffer::bind()
{
    if (!m_texture) {
        g_logger.logWithTraceback(Fw::LogError, "frame buffer bound before it was given a size", __PRETTY_FUNCTION__);
        return;
    }
    g_painter->saveAndResetState();
    internalBind();
    g_painter->setResolution(m_texture->getSize());
    // on the back buffer a clear would reach past the area put back at release
    if (m_framebuffer == 0) g_painter->setClipRect(Rect(Point(0, 0), m_texture->getSize()));
}

void FrameBuffer::release()
{
    if (!m_texture) {
        g_logger.logWithTraceback(Fw::LogError, "frame buffer released before it was given a size",
                                  __PRETTY_FUNCTION__);
        return;
    }
    internalRelease();
    g_painter->restoreSavedState();
}

void FrameBuffer::draw(const Rect& dest)
{
    draw(dest, area());
}

void FrameBuffer::draw(const Rect& dest, const Rect& src)
{
    g_painter->drawTexturedRect(dest, m_texture, src);
}

Size FrameBuffer::getSize() const
{
    if (!m_texture) return Size(0, 0);
    if (m_framebuffer != 0) return m_texture->getSize();
    // only the visible back buffer can be copied
    const Size window = g_window->getSize();
    return Size(std::min(m_texture->getWidth(), window.width()), std::min(m_texture->getHeight(), window.height()));
}

void FrameBuffer::internalBind()
{
    if (m_framebuffer == 0) {
        m_screenBackup->copyFromScreen(area());
        return;
    }
    // what the painter holds back belongs to the target bound so far
    if (g_painter) g_painter->flushBatch();
    graphicsdriver::bindFramebuffer(m_framebuffer);
    m_previousFramebuffer = m_boundFramebuffer;
    m_boundFramebuffer = m_framebuffer;
}

void FrameBuffer::internalRelease()
{
    if (g_painter) g_painter->flushBatch();
    if (m_framebuffer != 0) {
        graphicsdriver::bindFramebuffer(m_previousFramebuffer);
        m_boundFramebuffer = m_previousFramebuffer;
        return;
    }
    // the drawing into the texture, then the screen as it was, copied over it without blending
    const Rect drawn = area();
    m_texture->copyFromScreen(drawn);
    graphicsdriver::setBlending(false);
    g_painter->setColor(Color::white);
    g_painter->drawTexturedRect(drawn, m_screenBackup, drawn);
    g_painter->flushBatch();
    graphicsdriver::setBlending(true);
}
