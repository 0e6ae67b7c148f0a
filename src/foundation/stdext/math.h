#pragma once

#include "foundation/stdext/types.h"

#include <algorithm>
#include <limits>

namespace stdext
{

// The checksum of RFC 1950 (network messages, machine keys).
uint32 adler32(const uint8* buffer, uint32 size);

// Half away from zero.
double round(double x);
// When lower is above upper, lower wins.
float clamp(float value, float lower, float upper);
// A value worked in 64 bits, brought back into the int range.
inline int clamp_to_int(int64 value)
{
    return static_cast<int>(std::clamp<int64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Uniform in [min, max). Main thread only: the generators are shared.
float random_range(float min, float max);
// Uniform in [min, max]; min for a reversed range.
int random_range(int min, int max);

// The smallest power of two not below value; 0 for 0 and for values past 2^31, which have none.
uint32 next_power_of_two(uint32 value);

} // namespace stdext
