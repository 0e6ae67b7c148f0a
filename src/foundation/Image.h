#pragma once

#include "foundation/Color.h"
#include "foundation/Point.h"
#include "foundation/Size.h"
#include "foundation/stdext/shared_object.h"
#include "foundation/stdext/types.h"

#include <string>
#include <vector>

class Image;
using ImagePtr = stdext::shared_object_ptr<Image>;

// A picture in memory: rows from the top, pixels left to right, 4 bytes per pixel (red, green,
// blue, alpha) unless its creator says otherwise. Nothing reads or writes outside the image: the
// blits clip what falls outside, and a pixel outside is none.
class Image : public stdext::shared_object
{
public:
    // width x height x bpp bytes, zero or copied from pixelData
    explicit Image(const Size& size, int bpp = 4, const uint8* pixelData = nullptr);

    // Logs and returns null when the file cannot be read; null without a log when it is no image.
    static ImagePtr load(std::string file);
    static ImagePtr loadPNG(const std::string& file);
    void savePNG(const std::string& fileName);

    // The 4-byte operations below need bpp 4.
    void replaceMaskColor(const Color& maskColor, const Color& insideColor, const Color& outsideColor);
    // copies the pixels of other that are not fully transparent, other's top-left at dest
    void blit(const Point& dest, const ImagePtr& other);
    // copies every pixel of other into the top-left corner
    void paste(const ImagePtr& other);
    // halves each side (down to 1); false when the image is already 1 x 1
    bool nextMipmap();

    // does nothing outside the image
    void setPixel(int x, int y, const uint8* pixel);
    // null outside the image
    uint8* getPixel(int x, int y);

    const std::vector<uint8>& getPixels() const { return m_pixels; }
    uint8* getPixelData() { return m_pixels.data(); }
    int getPixelCount() const { return m_size.width() * m_size.height(); }
    const Size& getSize() const { return m_size; }
    int getWidth() const { return m_size.width(); }
    int getHeight() const { return m_size.height(); }
    int getBpp() const { return m_bpp; }

private:
    void copyPixels(const Point& dest, const Image& other, bool skipTransparent);
    // for coordinates known to be inside
    uint8* pixelAt(int x, int y) { return &m_pixels[(size_t(y) * m_size.width() + x) * m_bpp]; }

    std::vector<uint8> m_pixels;
    Size m_size;
    int m_bpp;
};
