/*
 * Keeps one byte for each 32 x 32 tile of a target, row by row, and turns boxes into marks and
 * marks back into rectangles. A reset fixes the grid and has to come first, since the other
 * methods take their bounds from it. Until the next reset marks are only added.
 */
#include "graphics/TileCoverage.h"

#include "graphics/CoordsBuffer.h"

#include <algorithm>
#include <cmath>

void TileCoverage::reset(const Size& area)
{
    m_area = Size(std::max(area.width(), 0), std::max(area.height(), 0));
    // Rounded up so that a partial tile at the edge counts: a width of 100 gives (100 + 31) / 32 =
    // 4 columns, the last one 4 pixels wide.
    m_columns = (m_area.width() + TileSize - 1) / TileSize;
    m_rows = (m_area.height() + TileSize - 1) / TileSize;
    m_marked.assign(std::size_t(m_columns) * std::size_t(m_rows), 0);
}

void TileCoverage::markAll()
{
    std::fill(m_marked.begin(), m_marked.end(), uint8(1));
}

void TileCoverage::mark(float left, float top, float right, float bottom)
{
    // A NaN would pass through the clamps below, and its conversion to int is undefined.
    if (std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom)) {
        markAll();
        return;
    }
    // a pixel is drawn when its centre lies inside: from the floor of the left edge to the pixel
    // before the ceiling of the right one
    const float width = float(m_area.width()), height = float(m_area.height());
    // Clamped while still float, so that a huge or infinite edge can't overflow the conversion to
    // int.
    const float x1 = std::clamp(std::floor(left), 0.0f, width), x2 = std::clamp(std::ceil(right), 0.0f, width);
    const float y1 = std::clamp(std::floor(top), 0.0f, height), y2 = std::clamp(std::ceil(bottom), 0.0f, height);
    if (x2 <= x1 || y2 <= y1) return;
    // x2 is excluded, so the last pixel is x2 - 1: a box from 10.5 to 64 covers pixels 10 to 63,
    // columns 0 and 1.
    const int firstColumn = int(x1) / TileSize, lastColumn = (int(x2) - 1) / TileSize;
    const int firstRow = int(y1) / TileSize, lastRow = (int(y2) - 1) / TileSize;
    for (int row = firstRow; row <= lastRow; ++row)
        std::fill_n(m_marked.begin() + std::size_t(row) * m_columns + firstColumn, lastColumn - firstColumn + 1,
                    uint8(1));
}

bool TileCoverage::isEmpty() const
{
    return std::find(m_marked.begin(), m_marked.end(), uint8(1)) == m_marked.end();
}

bool TileCoverage::isFull() const
{
    // A grid without tiles has no 0 in it either, so it is full and empty at once.
    return std::find(m_marked.begin(), m_marked.end(), uint8(0)) == m_marked.end();
}

void TileCoverage::addMarkedRects(CoordsBuffer& coords) const
{
    for (int row = 0; row < m_rows; ++row) {
        const uint8* tiles = m_marked.data() + std::size_t(row) * m_columns;
        for (int column = 0; column < m_columns;) {
            if (!tiles[column]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < m_columns && tiles[column])
                ++column;
            // The corners are inclusive, hence the - 1: in a target 100 wide, columns 2 and 3 run
            // from 64 to min(128, 100) - 1 = 99.
            const Rect rect(Point(first * TileSize, row * TileSize),
                            Point(std::min(column * TileSize, m_area.width()) - 1,
                                  std::min((row + 1) * TileSize, m_area.height()) - 1));
            coords.addRect(rect, rect);
        }
    }
}
