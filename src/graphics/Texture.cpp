/*
 * Creates driver textures, fills them and keeps their sampling state in step with the flags of the
 * object. Both filling paths run in one order: setupSize settles the sizes and the matrix, bind
 * makes the texture current, its storage is defined, then setupWrap and setupFilters apply the
 * flags. Those two act on whatever texture is bound, so every caller binds first.
 */
#include "graphics/Texture.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/math.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Painter.h"

#include <algorithm>
#include <utility>

Texture::Texture() = default;

Texture::Texture(const Size& size, Use use)
{
    // Checked before a name is made, so a refused size leaves the id at 0, the empty texture.
    if (!setupSize(size, false)) return;
    m_id = graphicsdriver::createTexture();
    bind();
    if (use == Use::Drawing)
        graphicsdriver::defineDrawingTexture(m_glSize);
    else
        graphicsdriver::defineTexture(0, m_glSize, 4, nullptr, false);
    setupWrap();
    setupFilters();
}

Texture::Texture(const ImagePtr& image, bool buildMipmaps, bool compress)
{
    // The name has to exist first, because uploadPixels binds m_id.
    m_id = graphicsdriver::createTexture();
    uploadPixels(image, buildMipmaps, compress);
}

Texture::~Texture()
{
    // after terminate the context may be gone; its textures went with it
    if (!g_graphics.ok()) return;
    g_graphics.forgetTexture(this, m_id);
    if (m_id != 0) graphicsdriver::deleteTexture(m_id);
}

void Texture::uploadPixels(const ImagePtr& image, bool buildMipmaps, bool compress)
{
    if (!image || !setupSize(image->getSize(), buildMipmaps)) return;

    ImagePtr glImage = image;
    // The copy serves two needs: room for the padding, and an image that nextMipmap may shrink in
    // place without touching the caller's.
    if (m_glSize != m_size || buildMipmaps) {
        glImage = ImagePtr(new Image(m_glSize, image->getBpp()));
        glImage->paste(image);
    }

    bind();
    graphicsdriver::defineTexture(0, m_glSize, glImage->getBpp(), glImage->getPixelData(), compress);
    if (buildMipmaps) {
        int level = 0;
        // Each step replaces glImage by the next smaller level, so its size and pixels are read
        // afresh; level 0 was defined above.
        while (glImage->nextMipmap())
            graphicsdriver::defineTexture(++level, glImage->getSize(), glImage->getBpp(), glImage->getPixelData(),
                                          compress);
        // Set before setupFilters, which passes it to the driver.
        m_hasMipmaps = true;
    }
    setupWrap();
    setupFilters();
}

void Texture::bind()
{
    // The painter may not exist yet, so the driver is also told directly.
    if (g_painter) g_painter->setTexture(this);
    graphicsdriver::bindTexture(m_id);
}

void Texture::copyFromScreen(const Rect& screenRect)
{
    bind();
    graphicsdriver::copyScreenToTexture(screenRect);
}

bool Texture::buildHardwareMipmaps()
{
    if (!g_graphics.canUseHardwareMipmaps()) return false;
    bind();
    // The filters need changing only the first time, but the levels are generated at each call, so
    // call again after the pixels change.
    if (!m_hasMipmaps) {
        m_hasMipmaps = true;
        setupFilters();
    }
    graphicsdriver::generateMipmap();
    return true;
}

void Texture::setSmooth(bool smooth)
{
    // Asking for smoothing the driver lacks is ignored and m_smooth stays false; turning it off
    // always works.
    if (smooth == m_smooth || (smooth && !g_graphics.canUseBilinearFiltering())) return;
    m_smooth = smooth;
    bind();
    setupFilters();
}

void Texture::setFrameBoxes(int frameWidth, std::vector<Rect> boxes)
{
    m_frameWidth = frameWidth;
    m_frameBoxes = std::move(boxes);
}

void Texture::setRepeat(bool repeat)
{
    if (repeat == m_repeat) return;
    m_repeat = repeat;
    bind();
    setupWrap();
}

void Texture::setUpsideDown(bool upsideDown)
{
    if (upsideDown == m_upsideDown) return;
    m_upsideDown = upsideDown;
    // Only the matrix changes, so nothing is bound.
    setupTransformMatrix();
}

bool Texture::setupSize(const Size& size, bool forcePowerOfTwo)
{
    Size glSize = size;
    // With padding, 100x60 becomes 128x64. Negative sides are raised to 0 first, as the cast to
    // unsigned would make them huge.
    if (forcePowerOfTwo || !g_graphics.canUseNonPowerOfTwoTextures())
        glSize = Size(int(stdext::next_power_of_two(uint32(std::max(size.width(), 0)))),
                      int(stdext::next_power_of_two(uint32(std::max(size.height(), 0)))));

    const int maxSize = g_graphics.getMaxTextureSize();
    // The padded size is what must fit; the members are written only after this test, so a refusal
    // keeps the old ones.
    if (std::max(glSize.width(), glSize.height()) > maxSize) {
        g_logger.error(stdext::format("loading texture with size %dx%d failed, the maximum size allowed by the "
                                      "graphics card is %dx%d,to prevent crashes the texture will be displayed as a "
                                      "blank texture",
                                      size.width(), size.height(), maxSize, maxSize));
        return false;
    }

    m_size = size;
    m_glSize = glSize;
    setupTransformMatrix();
    return true;
}

void Texture::setupTransformMatrix()
{
    // Divides by the GL size, so padding stays outside the drawn part. Upside down, with height 20
    // in a GL height of 32, y 0 maps to 0.625 and y 20 to 0.
    const float width = float(m_glSize.width()), height = float(m_glSize.height());
    if (m_upsideDown)
        m_transformMatrix = Matrix3(1.0f / width, 0, 0, 0, -1.0f / height, 0, 0, float(m_size.height()) / height, 1);
    else
        m_transformMatrix = Matrix3(1.0f / width, 0, 0, 0, 1.0f / height, 0, 0, 0, 1);
}

void Texture::setupWrap()
{
    // Without clamping in the driver, repeating is used even when m_repeat is false.
    graphicsdriver::setTextureWrap(m_repeat || !g_graphics.canUseClampToEdge());
}

void Texture::setupFilters()
{
    graphicsdriver::setTextureFilters(m_smooth, m_hasMipmaps);
}
