#pragma once

#include "foundation/stdext/types.h"

#include <array>
#include <cstddef>

// The XTEA block cipher over 8-byte blocks taken as two little-endian words, each block on its
// own (no chaining), in place.
namespace xtea
{

using Key = std::array<uint32, 4>;

// size: a multiple of 8; a trailing part of a block is left as it is
void encipher(uint8* data, std::size_t size, const Key& key);
void decipher(uint8* data, std::size_t size, const Key& key);

} // namespace xtea
