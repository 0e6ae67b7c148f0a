#include "foundation/stdext/math.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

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

uint32 adler32(const uint8* buffer, uint32 size)
{
    constexpr uint32 modulus = 65521;
    // the largest run whose sums cannot overflow 32 bits before they are reduced
    constexpr uint32 block = 5552;
    uint32 a = 1;
    uint32 b = 0;
    while (size > 0) {
        const uint32 count = std::min(size, block);
        for (uint32 i = 0; i < count; ++i) {
            a += buffer[i];
            b += a;
        }
        a %= modulus;
        b %= modulus;
        buffer += count;
        size -= count;
    }
    return (b << 16) | a;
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
