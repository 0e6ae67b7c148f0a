#include "foundation/stdext/math.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

#include <libdeflate.h>

namespace stdext
{

namespace
{

// Seeded once from the platform's random source, then kept for the life of the process.
std::mt19937& real_generator()
{
    static std::mt19937 generator(std::random_device{}());
    return generator;
}

std::mt19937& int_generator()
{
    static std::mt19937 generator(std::random_device{}());
    return generator;
}

} // namespace

// libdeflate's sums many bytes a vector step, where zlib's takes them one by one: a large part
// of framing a message otherwise.
uint32 adler32(const uint8* buffer, uint32 size)
{
    return libdeflate_adler32(1, buffer, size);
}

double round(double x)
{
    return x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
}

float clamp(float value, float lower, float upper)
{
    return std::max(lower, std::min(value, upper));
}

float random_range(float min, float max)
{
    const double u = static_cast<double>(real_generator()()) / 4294967296.0;
    return static_cast<float>(min + u * (max - min));
}

int random_range(int min, int max)
{
    // an empty range has nothing to draw from
    if (max < min) return min;
    uint32 h = 0;
    do {
        h = static_cast<uint32>(int_generator()());
    } while (h >= 0x80000000u);
    const int64 span = static_cast<int64>(max) - min + 1;
    return static_cast<int>(min + static_cast<int64>(h) % span);
}

uint32 next_power_of_two(uint32 value)
{
    if (value > 0x80000000u) return 0;
    return value == 0 ? 0 : std::bit_ceil(value);
}

} // namespace stdext
