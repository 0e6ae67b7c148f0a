#include "game/world/CreatureEffectImages.h"

#include "foundation/Clock.h"
#include "foundation/Image.h"
#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/format.h"
#include "graphics/SpriteAtlas.h"
#include "graphics/Texture.h"

#include <algorithm>
#include <vector>

CreatureEffectImages g_creatureEffectImages;

namespace
{

constexpr const char* Files[CreatureEffectImages::PictureCount] = {
    "/images/elemental-auras/fire.png",
    "/images/elemental-auras/water.png",
    "/images/elemental-auras/air.png",
    "/images/elemental-auras/earth.png",
    "/images/elemental-auras/redesenhadas/fire.png",
    "/images/elemental-auras/redesenhadas/water.png",
    "/images/elemental-auras/redesenhadas/air.png",
    "/images/elemental-auras/redesenhadas/earth.png",
    "/game_vorlanforge/star-on",
    "/game_vorlanforge/star-half",
    "/images/earth-rock-orbit.png",
};

// each level a cell of 4 × 4 of one alpha, so that a smooth draw of its middle reads nothing else
constexpr int SparkleCell = 4;
constexpr uint8 SparkleColor[3] = {242, 191, 104};

// the width of one frame of a picture, 0 for the sheets, whose frames are never cut
int frameWidth(CreatureEffectImages::Picture picture, const Image& image)
{
    switch (picture) {
    case CreatureEffectImages::StarOn:
    case CreatureEffectImages::StarHalf:
        return image.getWidth();
    case CreatureEffectImages::EarthRocks:
        return CreatureEffectImages::RockSide;
    default:
        return 0;
    }
}

// the box of the pixels of alpha above 0 in the cell, relative to its top left
Rect boundsOfPixels(Image& image, const Rect& cell)
{
    int left = cell.width(), top = cell.height(), right = -1, bottom = -1;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            if (image.getPixel(cell.left() + x, cell.top() + y)[3] != 0) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? Rect() : Rect(Point(left, top), Point(right, bottom));
}

} // namespace

void CreatureEffectImages::terminate()
{
    m_textures = {};
    m_searched = {};
    m_everSearched = {};
    m_broken = {};
    m_sparkles = nullptr;
}

const TexturePtr& CreatureEffectImages::getSparkles()
{
    if (m_sparkles) return m_sparkles;
    const ImagePtr image(new Image(Size(SparkleLevels * SparkleCell, SparkleCell)));
    for (int x = 0; x < image->getWidth(); ++x) {
        const uint8 pixel[4] = {SparkleColor[0], SparkleColor[1], SparkleColor[2],
                                uint8(x / SparkleCell * 255 / (SparkleLevels - 1))};
        for (int y = 0; y < SparkleCell; ++y)
            image->setPixel(x, y, pixel);
    }
    m_sparkles = TexturePtr(new Texture(image));
    m_sparkles->setSmooth(true);
    SpriteAtlas::instance().addTexture(m_sparkles, image);
    return m_sparkles;
}

Rect CreatureEffectImages::sparkleSource(int level)
{
    return Rect(level * SparkleCell + 1, 1, Size(2, 2));
}

const TexturePtr& CreatureEffectImages::get(Picture picture)
{
    const size_t slot = size_t(picture);
    TexturePtr& texture = m_textures[slot];
    if (texture || m_broken[slot]) return texture;
    const int64 frame = g_clock.micros();
    if (m_everSearched[slot] && m_searched[slot] == frame) return texture;
    m_everSearched[slot] = true;
    m_searched[slot] = frame;
    const std::string file = g_resources.guessFilePath(Files[slot], "png");
    // a missing file is no fault: it may come with an update
    if (!g_resources.fileExists(file)) return texture;
    const ImagePtr image = Image::load(file);
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) {
        g_logger.error(stdext::format("unable to load image '%s'", file));
        m_broken[slot] = true;
        return texture;
    }
    texture = TexturePtr(new Texture(image));
    texture->setSmooth(true);
    // a star or a rock is mostly transparent: the map batch blends only the box of its pixels
    if (const int width = frameWidth(picture, *image); width > 0) {
        std::vector<Rect> boxes;
        for (int left = 0; left + width <= image->getWidth(); left += width)
            boxes.push_back(boundsOfPixels(*image, Rect(left, 0, Size(width, image->getHeight()))));
        texture->setFrameBoxes(width, std::move(boxes));
    }
    // in the atlas the stars and rocks of every creature go in the map's batches
    SpriteAtlas::instance().addTexture(texture, image);
    return texture;
}
