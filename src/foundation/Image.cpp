/*
 * Decodes PNG files into a flat pixel array, edits it and encodes it again. load() turns the
 * exceptions of loadPNG() into a log line and a null result. blit() and paste() share copyPixels,
 * which clips once so that its loop can use the untested pixelAt; getPixel and setPixel test their
 * coordinates on each call.
 */
#include "foundation/Image.h"

#include "foundation/Logger.h"
#include "foundation/PngCodec.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"

#include <algorithm>
#include <cstring>
#include <sstream>

Image::Image(const Size& size, int bpp, const uint8* pixelData)
    : m_size(std::max(size.width(), 0), std::max(size.height(), 0)), m_bpp(bpp)
{
    m_pixels.resize(size_t(m_size.width()) * m_size.height() * bpp, 0);
    if (pixelData) std::memcpy(m_pixels.data(), pixelData, m_pixels.size());
}

ImagePtr Image::load(std::string file)
{
    ImagePtr image;
    try {
        file = g_resources.guessFilePath(file, "png");
        image = loadPNG(file);
    } catch (const stdext::exception& e) {
        // By now file may hold the guessed path, so the log names what was really tried. Only
        // stdext::exception is caught.
        g_logger.error(stdext::format("unable to load image '%s': %s", file, e.what()));
    }
    return image;
}

ImagePtr Image::loadPNG(const std::string& file)
{
    const std::string contents = g_resources.readFileContents(file);
    ApngData apng;
    if (loadApng(std::span<const uint8>(reinterpret_cast<const uint8*>(contents.data()), contents.size()), apng) != 0)
        return nullptr;
    // An animation whose default image is its first frame leaves slot 0 empty: take that frame.
    size_t slot = size_t(apng.width) * apng.height * apng.bytesPerPixel;
    // At 32 x 32 with 4 bytes per pixel a slot is 4096 bytes, so firstFrame 1 starts at byte 4096.
    // The constructor copies the pixels, so the decoder's buffer is freed only after it.
    ImagePtr image(new Image(Size(int(apng.width), int(apng.height)), apng.bytesPerPixel,
                             apng.pixels.data() + apng.firstFrame * slot));
    freeApng(apng);
    return image;
}

void Image::savePNG(const std::string& fileName)
{
    FileStreamPtr file = g_resources.createFile(fileName);
    if (!file) throw stdext::exception(stdext::format("failed to open file '%s' for write", fileName));
    // Makes write() collect in memory until flush() writes the file; close() drops the collected
    // bytes, so it must come last.
    file->cache();
    std::ostringstream data;
    savePng(data, uint32(m_size.width()), uint32(m_size.height()), m_bpp, m_pixels.data());
    const std::string bytes = data.str();
    file->write(bytes.data(), uint32(bytes.size()));
    file->flush();
    file->close();
}

void Image::replaceMaskColor(const Color& maskColor, const Color& insideColor, const Color& outsideColor)
{
    const uint8 mask[4] = {maskColor.r(), maskColor.g(), maskColor.b(), maskColor.a()};
    const uint8 inside[4] = {insideColor.r(), insideColor.g(), insideColor.b(), insideColor.a()};
    const uint8 outside[4] = {outsideColor.r(), outsideColor.g(), outsideColor.b(), outsideColor.a()};
    for (size_t i = 0; i + 4 <= m_pixels.size(); i += 4) {
        uint8* pixel = &m_pixels[i];
        // All four bytes must match, alpha included, so the mask's colour with another alpha
        // becomes outsideColor.
        std::memcpy(pixel, std::memcmp(pixel, mask, 4) == 0 ? inside : outside, 4);
    }
}

void Image::blit(const Point& dest, const ImagePtr& other)
{
    if (other) copyPixels(dest, *other, true);
}

void Image::paste(const ImagePtr& other)
{
    if (other) copyPixels(Point(0, 0), *other, false);
}

void Image::copyPixels(const Point& dest, const Image& other, bool skipTransparent)
{
    // Only the part of other that lands inside this image, reckoned in 64 bits: a destination
    // near either end of the int range must clip, not wrap around.
    const int64 left = std::max<int64>(0, -int64(dest.x));
    const int64 top = std::max<int64>(0, -int64(dest.y));
    // With this image 10 wide, other 8 wide and dest.x at -3, left is 3 and right is 8: columns 3
    // to 7 land on 0 to 4. Without overlap the loops copy nothing.
    const int64 right = std::min<int64>(other.getWidth(), int64(getWidth()) - dest.x);
    const int64 bottom = std::min<int64>(other.getHeight(), int64(getHeight()) - dest.y);
    for (int64 y = top; y < bottom; ++y)
        for (int64 x = left; x < right; ++x) {
            const uint8* source = &other.m_pixels[(size_t(y) * other.getWidth() + size_t(x)) * 4];
            if (!skipTransparent || source[3] != 0) std::memcpy(pixelAt(int(dest.x + x), int(dest.y + y)), source, 4);
        }
}

bool Image::nextMipmap()
{
    const int width = m_size.width();
    const int height = m_size.height();
    if (width == 1 && height == 1) return false;

    const int newWidth = std::max(width / 2, 1);
    const int newHeight = std::max(height / 2, 1);
    std::vector<uint8> pixels(size_t(newWidth) * newHeight * 4, 255);
    // A side of 1 cannot be averaged in pairs: such levels stay opaque white.
    if (width != 1 && height != 1) {
        for (int y = 0; y < newHeight; ++y)
            for (int x = 0; x < newWidth; ++x) {
                int sum[4] = {0, 0, 0, 0};
                int used = 0;
                for (int i = 0; i < 4; ++i) {
                    // The index i walks the 2 x 2 block row by row. Both sides are at least 2
                    // here, so twice the new side never exceeds the old one and the reads stay
                    // inside.
                    const uint8* p = pixelAt(2 * x + i % 2, 2 * y + i / 2);
                    // nearly transparent pixels would darken the edges of sprites
                    if (p[3] < 16) continue;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c];
                    ++used;
                }
                uint8* out = &pixels[(size_t(y) * newWidth + x) * 4];
                // Colour is averaged over the counted pixels but alpha over all four: two opaque
                // pixels with red 200 and 100 beside two fully transparent ones give red 150 and
                // alpha 510 / 4 = 127.
                for (int c = 0; c < 3; ++c)
                    out[c] = uint8(used ? sum[c] / used : 0);
                // a partly transparent block keeps its share of transparency
                out[3] = uint8(sum[3] / 4);
            }
    }
    // Replaced only now, because pixelAt above needs the old pixels and the old width. Pointers
    // taken earlier into the pixels become invalid.
    m_pixels = std::move(pixels);
    m_size.resize(newWidth, newHeight);
    return true;
}

uint8* Image::getPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_size.width() || y >= m_size.height()) return nullptr;
    return pixelAt(x, y);
}

void Image::setPixel(int x, int y, const uint8* pixel)
{
    if (uint8* target = getPixel(x, y)) std::memcpy(target, pixel, m_bpp);
}
