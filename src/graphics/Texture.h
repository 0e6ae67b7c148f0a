#pragma once

#include "foundation/Image.h"
#include "foundation/Matrix.h"
#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "foundation/stdext/types.h"
#include "graphics/GraphicsDeclarations.h"

#include <vector>

// One 2D texture of the graphics library with what the painters need to draw it: its pixel
// size, the size it really has there (padded to powers of two when the driver needs it) and
// the matrix that takes texel coordinates to the library's normalised ones. GL name 0 is the
// empty texture: draws with it do nothing. Textures are made after g_graphics.init only.
class Texture : public stdext::shared_object
{
public:
    Texture();
    // What a texture of blank pixels is for: pixels uploaded later, or drawing and copies of the
    // screen, which it keeps as the window keeps its pixels (the values are the same either way).
    enum class Use { Pixels, Drawing };
    // Blank pixels of that size, never padded; too large a size leaves the texture empty.
    explicit Texture(const Size& size, Use use = Use::Pixels);
    explicit Texture(const ImagePtr& image, bool buildMipmaps = false, bool compress = false);
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // The image's pixels into this texture (again for a reload); the image is never changed.
    // Too large an image is logged and changes nothing.
    void uploadPixels(const ImagePtr& image, bool buildMipmaps = false, bool compress = false);
    // Through the painter, so its record of the bound texture stays true.
    void bind();
    // The rect of the current read buffer, in the library's window coordinates (y up), into the
    // texture's corner.
    void copyFromScreen(const Rect& screenRect);

    // False when the driver cannot build them.
    virtual bool buildHardwareMipmaps();
    virtual void setSmooth(bool smooth);
    virtual void setRepeat(bool repeat);
    // Rows stored bottom first (frame buffer textures): the matrix turns them over.
    void setUpsideDown(bool upsideDown);
    void setTime(int64 time) { m_time = time; }
    // For a strip of frames of frameWidth side by side: the box of each frame's pixels that are
    // not fully transparent, relative to the frame (empty for a frame without any). Of a frame
    // drawn whole, pixel for pixel and blended normally, the map batch draws only its box.
    void setFrameBoxes(int frameWidth, std::vector<Rect> boxes);

    virtual bool isAnimatedTexture() const { return false; }

    uint32 getId() const { return m_id; }
    const Size& getSize() const { return m_size; }
    int getWidth() const { return m_size.width(); }
    int getHeight() const { return m_size.height(); }
    const Size& getGLSize() const { return m_glSize; }
    const Matrix3& getTransformMatrix() const { return m_transformMatrix; }
    // seconds since 1970 of the file it was last loaded from
    int64 getTime() const { return m_time; }
    bool hasMipmaps() const { return m_hasMipmaps; }
    bool isSmooth() const { return m_smooth; }
    bool isRepeat() const { return m_repeat; }
    bool isUpsideDown() const { return m_upsideDown; }
    int getFrameWidth() const { return m_frameWidth; }
    const std::vector<Rect>& getFrameBoxes() const { return m_frameBoxes; }

protected:
    // Stores size and GL size; false, after logging, when the driver cannot hold it.
    bool setupSize(const Size& size, bool forcePowerOfTwo);
    void setupTransformMatrix();
    void setupWrap();
    void setupFilters();

    uint32 m_id = 0;
    int64 m_time = 0;
    Size m_size;
    Size m_glSize;
    Matrix3 m_transformMatrix;
    bool m_hasMipmaps = false;
    bool m_smooth = false;
    bool m_upsideDown = false;
    bool m_repeat = false;
    int m_frameWidth = 0;
    std::vector<Rect> m_frameBoxes;
};
