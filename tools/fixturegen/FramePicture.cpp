/*
 * Keeps a frame as one row-by-row pixel buffer that fill paints and sprites cuts into squares of
 * PictureSide. Painting calls can be chained, and a later rectangle replaces what lies under it,
 * transparent colours included.
 */
#include "tools/fixturegen/FramePicture.h"

#include <algorithm>

namespace fixturegen
{

FramePicture::FramePicture(int widthCells, int heightCells)
    : m_width(widthCells * PictureSide), m_height(heightCells * PictureSide),
      m_pixels(static_cast<std::size_t>(m_width * m_height), Rgba{0, 0, 0, 0})
{
}

FramePicture& FramePicture::fill(int x0, int y0, int x1, int y1, Rgba colour)
{
    // With the bounds clamped, a rectangle wholly outside or with its corners swapped paints
    // nothing.
    for (int y = std::max(y0, 0); y <= std::min(y1, m_height - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, m_width - 1); ++x)
            m_pixels[static_cast<std::size_t>(y * m_width + x)] = colour;
    return *this;
}

std::vector<Picture> FramePicture::sprites() const
{
    const int columns = m_width / PictureSide, rows = m_height / PictureSide;
    std::vector<Picture> cut;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // Counting back from the far corner gives the order: in a frame of 2 × 1 cells the
            // first sprite starts at PictureSide, the second at 0.
            const int left = (columns - column - 1) * PictureSide, top = (rows - row - 1) * PictureSide;
            Picture sprite = solid(Rgba{0, 0, 0, 0});
            for (int y = 0; y < PictureSide; ++y)
                for (int x = 0; x < PictureSide; ++x)
                    setPixel(sprite, x, y, m_pixels[static_cast<std::size_t>((top + y) * m_width + left + x)]);
            cut.push_back(std::move(sprite));
        }
    return cut;
}

} // namespace fixturegen
