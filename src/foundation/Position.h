#pragma once

#include <cstdint>
#include <ostream>

// A map position: x and y the column and row, z the floor (0 highest, 7 ground, 15 deepest).
// Lives here because the attribute tables and binary-tree files store positions too.
class Position
{
public:
    Position() = default;
    Position(int32_t x_, int32_t y_, int16_t z_) : x(x_), y(y_), z(z_) {}

    bool operator==(const Position& other) const = default;

    int32_t x = 65535;
    int32_t y = 65535;
    int16_t z = 255;
};

inline std::ostream& operator<<(std::ostream& out, const Position& pos)
{
    return out << pos.x << ' ' << pos.y << ' ' << pos.z;
}
