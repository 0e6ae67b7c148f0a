#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <ostream>

namespace Qrv
{

// The walking directions; 4 and above are diagonal. Scripts pass any number: every int is a
// value of it, checked where it picks a step, a pattern or a message.
enum Direction : int {
    North = 0,
    East = 1,
    South = 2,
    West = 3,
    NorthEast = 4,
    SouthEast = 5,
    SouthWest = 6,
    NorthWest = 7,
    InvalidDirection = 8
};

} // namespace Qrv

// A map position: x and y the column and row, z the floor (0 highest, 7 ground, 15 deepest).
// Files and the protocol store one as u16, u16 and a byte. Lives here because the attribute
// tables and binary-tree files store positions too.
class Position
{
public:
    Position() = default;
    Position(int32_t x_, int32_t y_, int16_t z_) : x(x_), y(y_), z(z_) {}

    // Positions order by x, then y, then z.
    bool operator==(const Position& other) const = default;
    auto operator<=>(const Position& other) const = default;

    // false only for the unset position; one off the map is valid
    bool isValid() const { return !(x == 65535 && y == 65535 && z == 255); }
    // one that can hold a tile
    bool isMapPosition() const { return x >= 0 && x <= 65534 && y >= 0 && y <= 65534 && uint16_t(z) <= 15; }

    // Euclidean, over x and y only
    float distance(const Position& other) const;
    // wraps like the 32- and 16-bit fields, never overflowing
    Position translated(int32_t dx, int32_t dy, int16_t dz = 0) const
    {
        return Position(int32_t(uint32_t(x) + uint32_t(dx)), int32_t(uint32_t(y) + uint32_t(dy)), int16_t(z + dz));
    }
    // one step; an invalid direction stays
    Position translatedToDirection(Qrv::Direction direction) const;

    // To the tile n floors higher that covers this one (x + n, y + n, z - n), or lower that this
    // one covers (x - n, y - n, z + n); false and unchanged when that is outside 0..65535 or the
    // floors.
    bool stepUpCovering(int n);
    bool stepDownCovering(int n);

    // In radians from to's direction: north pi/2, west pi, in [0, 2 pi); -1 between equal x and y.
    static float getAngleFromPositions(const Position& from, const Position& to);
    // The direction of that angle: a neighbour's is the step to it, a position's own is East.
    static Qrv::Direction getDirectionFromPositions(const Position& from, const Position& to);

    int32_t x = 65535;
    int32_t y = 65535;
    int16_t z = 255;

private:
    bool moveCovering(int64_t dxy, int64_t dz);
};

// The hash of every table keyed by positions: (x << 17) + (y << 4) + z in 32 bits.
struct PositionHasher {
    std::size_t operator()(const Position& pos) const
    {
        return uint32_t((uint32_t(pos.x) << 17) + (uint32_t(pos.y) << 4) + uint32_t(int32_t(pos.z)));
    }
};

inline std::ostream& operator<<(std::ostream& out, const Position& pos)
{
    return out << pos.x << ' ' << pos.y << ' ' << pos.z;
}
