#pragma once

#include "foundation/stdext/types.h"

#include <concepts>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace stdext
{

// Integers of every width and signedness in raw bytes, in a stated byte order, whatever the host's
// order and alignment. Files and the network use little-endian; PNG uses big-endian.
template <typename T>
concept byte_integer = std::integral<T> && !std::same_as<T, bool>;

namespace detail
{
// the position of the value's byte i (0 the lowest) among its bytes
template <bool BigEndian, std::size_t Size> constexpr std::size_t byte_at(std::size_t i)
{
    return BigEndian ? Size - 1 - i : i;
}

// unrolled, so that the compiler makes one load or store of each
template <byte_integer T, bool BigEndian, std::size_t... I>
constexpr T load(const uint8* bytes, std::index_sequence<I...>)
{
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(((static_cast<U>(bytes[byte_at<BigEndian, sizeof(T)>(I)]) << (8 * I)) | ...)));
}

template <byte_integer T, bool BigEndian, std::size_t... I>
constexpr void store(uint8* bytes, T value, std::index_sequence<I...>)
{
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    ((bytes[byte_at<BigEndian, sizeof(T)>(I)] = static_cast<uint8>(bits >> (8 * I))), ...);
}
} // namespace detail

template <byte_integer T> constexpr T read_le(const uint8* bytes)
{
    return detail::load<T, false>(bytes, std::make_index_sequence<sizeof(T)>());
}

template <byte_integer T> constexpr void write_le(uint8* bytes, T value)
{
    detail::store<T, false>(bytes, value, std::make_index_sequence<sizeof(T)>());
}

template <byte_integer T> constexpr T read_be(const uint8* bytes)
{
    return detail::load<T, true>(bytes, std::make_index_sequence<sizeof(T)>());
}

template <byte_integer T> constexpr void write_be(uint8* bytes, T value)
{
    detail::store<T, true>(bytes, value, std::make_index_sequence<sizeof(T)>());
}

// the 32-bit forms most callers want
inline uint32 read_u32_le(const uint8* bytes)
{
    return read_le<uint32>(bytes);
}

inline int32 read_i32_le(const uint8* bytes)
{
    return read_le<int32>(bytes);
}

inline void write_u32_le(uint8* bytes, uint32 value)
{
    write_le(bytes, value);
}

} // namespace stdext
