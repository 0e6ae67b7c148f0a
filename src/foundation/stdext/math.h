#pragma once

#include "foundation/stdext/types.h"

namespace stdext
{

// The checksum of RFC 1950 (network messages, machine keys).
uint32 adler32(const uint8* buffer, uint32 size);

// Half away from zero.
double round(double x);
// When lower is above upper, lower wins.
float clamp(float value, float lower, float upper);

// Uniform in [min, max). Main thread only: the generators are shared.
float random_range(float min, float max);
// Uniform in [min, max]; min for a reversed range.
int random_range(int min, int max);

// The smallest power of two not below value; 0 for 0 and for values past 2^31, which have none.
uint32 next_power_of_two(uint32 value);

} // namespace stdext
