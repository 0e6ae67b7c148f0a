/*
 * Lays the frames of one animation phase out in a single image and measures where their visible
 * pixels lie. build asks gridOf for a grid, takes the custom image or a blank one of the grid's
 * size, sizes the frame lists, and then hands each combination of patterns and texture layer to a
 * FrameDrawer. A frame's sprites are drawn before its pixels are measured, so its box, offset and
 * spans describe what the image holds.
 */
#include "game/assets/PhaseImage.h"

#include "foundation/Color.h"
#include "game/assets/SpriteManager.h"
#include "game/assets/ThingType.h"

#include <climits>

namespace
{

// Doubles from 1: 3 gives 4, 4 stays 4, and 0 or less gives 1.
int powerOfTwoAtLeast(int value)
{
    int power = 1;
    while (power < value)
        power *= 2;
    return power;
}

// the colours of the outfit's four parts in the file's second layer, texture layers 1 to 4
const Color MaskColors[] = {Color::red, Color::green, Color::blue, Color::yellow};
// Fractions of the way from the box's top row to its bottom row; being below 1, they keep the
// rounded row inside the box.
constexpr float SpanFractions[] = {0.37f, 0.49f, 0.62f, 0.74f, 0.87f};
// A fainter pixel still widens the visible box but does not count for a span.
constexpr uint8 SolidAlpha = 128;

uint8 alphaAt(Image& image, int x, int y)
{
    return image.getPixel(x, y)[3];
}

// The box of the pixels of the area whose alpha is not 0; inside out (right, bottom to left,
// top) when there is none, so it is empty.
Rect visibleBox(Image& image, const Rect& area)
{
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (alphaAt(image, x, y) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right == INT_MIN) return Rect(area.bottomRight(), area.topLeft());
    return Rect(Point(left, top), Point(right, bottom));
}

// Columns are counted from the box's left edge, not the cell's. The box must be valid, which
// placeFrame checks before the call.
CreatureSpans spansOf(Image& image, const Rect& box)
{
    CreatureSpans spans;
    for (size_t k = 0; k < spans.size(); ++k) {
        // Adding 0.5 rounds to the nearest row: in a box 32 rows high the distance is 31, and the
        // rows are 11, 15, 19, 23 and 27.
        const int y = box.top() + int(float(box.bottom() - box.top()) * SpanFractions[k] + 0.5f);
        for (int x = box.left(); x <= box.right(); ++x) {
            if (alphaAt(image, x, y) < SolidAlpha) continue;
            // The first solid pixel fixes left while right follows to the last one, so gaps
            // between them belong to the span.
            if (spans[k].left < 0) spans[k].left = x - box.left();
            spans[k].right = x - box.left();
        }
    }
    return spans;
}

// Builds the frames of one phase into the image.
class FrameDrawer
{
public:
    FrameDrawer(const ThingType& type, int phase, PhaseImage& result, int framesPerRow)
        : m_type(type), m_phase(phase), m_result(result), m_framesPerRow(framesPerRow)
    {
    }

    void drawFrame(int textureLayer, int x, int y, int z)
    {
        const int index = m_type.getTextureIndex(textureLayer, x, y, z);
        // With 4 frames to a row and a thing of 2 × 1 cells, index 5 is column 1 of row 1, so its
        // cell starts at pixel (64, 32).
        const Point cell(index % m_framesPerRow * m_type.getWidth() * PhaseImage::CellSide,
                         index / m_framesPerRow * m_type.getHeight() * PhaseImage::CellSide);
        // A custom image is only measured. Otherwise, with several texture layers, layer 0 is file
        // layer 0 and the others are masks cut from file layer 1; with a single one, the file
        // layers are drawn over each other in order.
        if (!m_result.customImage) {
            Image& image = *m_result.image;
            if (m_type.getTextureLayers() > 1)
                PhaseImage::drawSprites(m_type, image, cell, {textureLayer == 0 ? 0 : 1, x, y, z, m_phase},
                                        textureLayer);
            else
                for (int layer = 0; layer < m_type.getLayers(); ++layer)
                    PhaseImage::drawSprites(m_type, image, cell, {layer, x, y, z, m_phase});
        }
        // The spans list is sized for creatures only, so the category test also keeps placeFrame
        // from indexing an empty list.
        placeFrame(index, cell, m_type.getCategory() == ThingCategoryCreature && textureLayer == 0 && y == 0);
    }

private:
    // The cell as far as it lies in the image: a custom image may be smaller than the grid.
    void placeFrame(int index, const Point& cellTopLeft, bool withSpans)
    {
        const Size cellSize(m_type.getWidth() * PhaseImage::CellSide, m_type.getHeight() * PhaseImage::CellSide);
        const Rect cell = Rect(cellTopLeft, cellSize).intersection(Rect(Point(0, 0), m_result.image->getSize()));
        PhaseFrames& frames = m_result.frames;
        // The cell lies outside the custom image; its entry is kept, empty, so that the other
        // indexes still match their frames.
        if (!cell.isValid()) {
            frames.frameRects[index] = frames.originRects[index] = Rect();
            frames.offsets[index] = Point();
            return;
        }
        const Rect box = visibleBox(*m_result.image, cell);
        frames.frameRects[index] = box;
        frames.originRects[index] = cell;
        frames.offsets[index] = box.topLeft() - cell.topLeft();
        if (withSpans && box.isValid()) frames.spans[index] = spansOf(*m_result.image, box);
    }

    const ThingType& m_type;
    int m_phase;
    PhaseImage& m_result;
    int m_framesPerRow;
};

} // namespace

// Ten frames of 1 × 1 need area 16, and 4 × 4 wins over 2 × 8 by its shorter sides. For 8 frames 2
// × 4 and 4 × 2 tie, and the strict comparison keeps 2 × 4, met first.
std::optional<Size> PhaseImage::gridOf(const Size& frameCells, int frameCount)
{
    if (frameCells.width() < 1 || frameCells.height() < 1 || frameCount < 0) return std::nullopt;
    const int w0 = powerOfTwoAtLeast(frameCells.width());
    const int h0 = powerOfTwoAtLeast(frameCells.height());
    // Counted in 64 bits, with each frame rounded up to power-of-two sides, so whole frames fit
    // the rows and columns of a grid of that area.
    const int64 needed = int64(frameCount) * w0 * h0;
    std::optional<Size> best;
    for (int width = w0; width <= MaxGridCells; width *= 2)
        for (int height = h0; height <= MaxGridCells; height *= 2) {
            const int area = width * height;
            if (area < needed) continue;
            const int bestArea = best ? best->width() * best->height() : 0;
            if (!best || area < bestArea || (area == bestArea && width + height < best->width() + best->height()))
                best = Size(width, height);
        }
    return best;
}

void PhaseImage::drawSprites(const ThingType& type, Image& image, const Point& cell, const SpriteFrame& frame,
                             int maskLayer)
{
    const SpriteIds& ids = type.getSpriteIds();
    for (int h = 0; h < type.getHeight(); ++h)
        for (int w = 0; w < type.getWidth(); ++w) {
            const size_t index = size_t(
                type.getSpriteIndex(w, h, frame.layer, frame.xPattern, frame.yPattern, frame.zPattern, frame.phase));
            // The cast turns a negative index into a huge one, so this skips it too.
            if (index >= ids.size()) continue;
            ImagePtr sprite = g_sprites.getSpriteImage(int(ids.data()[index]));
            if (!sprite) continue;
            // The sprite was decoded for this call alone, so it can be recoloured in place. Mask
            // layer 2 keeps green; a layer above 4 would read past MaskColors.
            if (maskLayer > 0) sprite->replaceMaskColor(MaskColors[maskLayer - 1], Color::white, Color::alpha);
            const Point at((type.getWidth() - w - 1) * CellSide, (type.getHeight() - h - 1) * CellSide);
            image.blit(cell + at, sprite);
        }
}

bool PhaseImage::fits(const ThingType& type)
{
    return gridOf(type.getSize(), type.getFrameCount()).has_value();
}

// The lists must have their full size before drawing starts, because the drawer writes entries by
// frame index instead of appending them.
std::optional<PhaseImage> PhaseImage::build(const ThingType& type, int phase)
{
    const std::optional<Size> grid = gridOf(type.getSize(), type.getFrameCount());
    if (!grid) return std::nullopt;
    PhaseImage result;
    if (phase == 0 && !type.getCustomImage().empty()) result.image = Image::load(type.getCustomImage());
    result.customImage = result.image != nullptr;
    if (!result.customImage)
        result.image = ImagePtr(new Image(Size(grid->width() * CellSide, grid->height() * CellSide)));

    const size_t frameCount = size_t(type.getFrameCount());
    result.frames.frameRects.resize(frameCount);
    result.frames.originRects.resize(frameCount);
    result.frames.offsets.resize(frameCount);
    if (type.getCategory() == ThingCategoryCreature) result.frames.spans.resize(frameCount);

    // gridOf has refused sizes below 1, so the division is sound, and the grid is at least one
    // frame wide.
    FrameDrawer drawer(type, phase, result, grid->width() / type.getWidth());
    for (int z = 0; z < type.getNumPatternZ(); ++z)
        for (int y = 0; y < type.getNumPatternY(); ++y)
            for (int x = 0; x < type.getNumPatternX(); ++x)
                for (int layer = 0; layer < type.getTextureLayers(); ++layer)
                    drawer.drawFrame(layer, x, y, z);
    return result;
}
