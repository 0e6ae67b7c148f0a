/*
 * Measures between map positions and moves them. Distances and angles use x and y alone, and the
 * direction is derived from the angle by 45-degree sectors. The covering steps share moveCovering,
 * which checks a whole move before it stores anything.
 */
#include "foundation/Position.h"

#include <cmath>

namespace
{

struct Step {
    int dx, dy;
};

// by direction, North to NorthWest
constexpr Step Steps[8] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};

} // namespace

float Position::distance(const Position& other) const
{
    // in double: the differences of far positions overflow 32 bits when squared
    const double dx = double(x) - other.x;
    const double dy = double(y) - other.y;
    return float(std::sqrt(dx * dx + dy * dy));
}

Position Position::translatedToDirection(Qrv::Direction direction) const
{
    // As unsigned, a negative direction becomes a huge index, so one comparison refuses both ends.
    const auto index = static_cast<unsigned>(direction);
    if (index >= 8) return *this;
    return translated(Steps[index].dx, Steps[index].dy);
}

bool Position::moveCovering(int64_t dxy, int64_t dz)
{
    // Summed in 64 bits, so that an overflow cannot wrap back into the allowed range.
    const int64_t nx = int64_t(x) + dxy;
    const int64_t ny = int64_t(y) + dxy;
    const int64_t nz = int64_t(z) + dz;
    if (nx < 0 || nx > 65535 || ny < 0 || ny > 65535 || nz < 0 || nz > 15) return false;
    x = int32_t(nx);
    y = int32_t(ny);
    z = int16_t(nz);
    return true;
}

bool Position::stepUpCovering(int n)
{
    // From (100, 100, 7), n = 2 gives (102, 102, 5). n is widened before the negation, as the
    // lowest int has no positive counterpart.
    return moveCovering(n, -int64_t(n));
}

bool Position::stepDownCovering(int n)
{
    return moveCovering(-int64_t(n), n);
}

float Position::getAngleFromPositions(const Position& from, const Position& to)
{
    const int64_t dx = int64_t(to.x) - from.x;
    const int64_t dy = int64_t(to.y) - from.y;
    if (dx == 0 && dy == 0) return -1.0f;
    // y grows southwards
    float angle = float(std::atan2(double(-dy), double(dx)));
    // atan2 gives -pi to pi: due south comes as -pi/2 and becomes 3 pi/2.
    if (angle < 0) angle += 6.2831855f;
    return angle;
}

Qrv::Direction Position::getDirectionFromPositions(const Position& from, const Position& to)
{
    const float degrees = float(getAngleFromPositions(from, to) * 57.29577951308232);
    // East spans the wrap at 0, hence the "or". The -1 for equal x and y becomes about -57 degrees
    // and lands here too.
    if (degrees >= 337.5f || degrees < 22.5f) return Qrv::East;
    if (degrees >= 22.5f && degrees < 67.5f) return Qrv::NorthEast;
    if (degrees >= 67.5f && degrees < 112.5f) return Qrv::North;
    if (degrees >= 112.5f && degrees < 157.5f) return Qrv::NorthWest;
    if (degrees >= 157.5f && degrees < 202.5f) return Qrv::West;
    if (degrees >= 202.5f && degrees < 247.5f) return Qrv::SouthWest;
    if (degrees >= 247.5f && degrees < 292.5f) return Qrv::South;
    if (degrees >= 292.5f && degrees < 337.5f) return Qrv::SouthEast;
    return Qrv::InvalidDirection;
}
