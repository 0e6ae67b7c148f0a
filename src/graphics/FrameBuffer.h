#pragma once

#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "foundation/stdext/shared_object.h"
#include "foundation/stdext/types.h"
#include "graphics/GraphicsDeclarations.h"

// An off-screen render target: what is drawn between bind and release lands in its texture,
// which then draws like any other. With frame buffer objects the texture is attached to one;
// without, the drawing happens on the back buffer, is copied into the texture on release and
// the screen under it is put back. Binds nest: a release rebinds what was bound before.
class FrameBuffer : public stdext::shared_object
{
public:
    // Fatal when the driver has frame buffer objects but cannot make one.
    FrameBuffer();
    ~FrameBuffer() override;
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // A new texture unless it has that size already. A size below 1 x 1, or one the driver
    // cannot hold, is refused with an error and the texture stays as it was.
    void resize(const Size& size);
    // The painter's state saved and reset, its resolution the frame buffer's. Before the first
    // resize there is nothing to draw into: refused with an error, like the release after it.
    void bind();
    void release();
    // the whole picture stretched into dest
    void draw(const Rect& dest);
    void draw(const Rect& dest, const Rect& src);

    // For the next texture.
    void setSmooth(bool enable) { m_smooth = enable; }
    const TexturePtr& getTexture() const { return m_texture; }
    // Without frame buffer objects only what lies inside the window.
    Size getSize() const;
    // the frame buffer object bound now, 0 for the window's back buffer
    static uint32 getBoundFramebuffer() { return m_boundFramebuffer; }

private:
    void internalBind();
    void internalRelease();
    Rect area() const { return Rect(0, 0, getSize()); }

    TexturePtr m_texture;
    TexturePtr m_screenBackup;
    uint32 m_framebuffer = 0;
    uint32 m_previousFramebuffer = 0;
    bool m_smooth = true;

    static uint32 m_boundFramebuffer;
};
