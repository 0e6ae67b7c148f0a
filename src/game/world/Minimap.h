#pragma once

#include "foundation/Color.h"
#include "foundation/Position.h"
#include "foundation/Rect.h"
#include "game/world/MinimapBlock.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>

// Every map square the client has ever seen: its colour, whether it can be walked on or passed
// by a path, and its ground speed, in blocks of 64 x 64 squares per floor that exist only where
// something was recorded or loaded. It outlives the map's tiles, is drawn by the minimap widget,
// tells the path search about squares beyond the known map and is kept in the QVMM file.
class Minimap
{
public:
    static constexpr int Floors = 16;

    void init() {}
    void terminate() { clean(); }
    void clean();

    // The map's refresh of a square, with the record of what it saw there (MinimapTile::seen),
    // or the default record where it has no tile: that changes nothing, so a square once seen
    // keeps its record when its tile goes.
    void updateTile(const Position& pos, const MinimapTile& record);
    // the default record off the map and where no block exists
    MinimapTile getTile(const Position& pos) const;

    // The blocks of the centre's floor around it, scale screen pixels a square, on the background.
    void draw(const Rect& screenRect, const Position& mapCenter, float scale, const Color& color);
    // Between the squares and the screen of such a drawing.
    Point getTilePoint(const Position& pos, const Rect& screenRect, const Position& mapCenter, float scale) const;
    Position getTilePosition(const Point& point, const Rect& screenRect, const Position& mapCenter, float scale) const;
    Rect getTileRect(const Position& pos, const Rect& screenRect, const Position& mapCenter, float scale) const;

    // Colours the unseen squares from a picture whose top-left pixel lies at topLeft.
    bool loadImage(const std::string& fileName, const Position& topLeft, float colorFactor);
    // accepted for the scripts that call it; it writes nothing
    void saveImage(const std::string& fileName, const Rect& mapRect);
    // Errors are logged; what a broken file gave before its error stays.
    bool loadQvmm(const std::string& fileName);
    void saveQvmm(const std::string& fileName);

    // The block of a map position, made when missing; null off the map.
    MinimapBlock* blockAt(const Position& pos);
    bool hasBlockAt(const Position& pos) const;
    // Counts the chances of a change: a drawing kept from the same revision is still the same.
    uint64 getRevision() const { return m_revision; }
    // the existing block, null when there is none; for readers of many squares of one block
    const MinimapBlock* findBlock(const Position& pos) const;

private:
    using Blocks = std::unordered_map<uint32, std::unique_ptr<MinimapBlock>>;

    static uint32 blockKey(const Position& pos) { return uint32(pos.y / 64 * 1024 + pos.x / 64); }
    static Position blockOrigin(uint32 key, int floor)
    {
        return {int(key % 1024 * 64), int(key / 1024 * 64), int16(floor)};
    }
    // the map squares a drawing shows
    static Rect mapAreaRect(const Rect& screenRect, const Position& mapCenter, float scale);
    // how far the drawn squares reach past the screen rectangle on each side
    static Point drawOffset(const Rect& mapArea, const Rect& screenRect, float scale);

    void readQvmm(const std::string& fileName);
    void writeQvmm(const std::string& fileName);
    void readImage(const std::string& fileName, const Position& topLeft, float colorFactor);

    std::array<Blocks, Floors> m_blocks;
    uint64 m_revision = 0;
};

extern Minimap g_minimap;
