#include "net/Xtea.h"

#include "foundation/stdext/bytes.h"

namespace xtea
{

namespace
{

constexpr uint32 Delta = 0x9E3779B9;
constexpr int Rounds = 32;
constexpr std::size_t BlockSize = 8;
// Blocks are taken this many side by side: their chains are independent, so each step of the
// rounds runs over all of them in vector registers, and the processor overlaps the steps.
constexpr std::size_t Lanes = 32;
// what a message's last blocks are taken by, before the rest go one by one
constexpr std::size_t TailLanes = 4;

// What each round adds to the key schedule's sum, worked out once for all blocks of a call.
struct RoundKeys {
    uint32 first[Rounds];
    uint32 second[Rounds];
};

RoundKeys roundKeys(const Key& key)
{
    RoundKeys keys{};
    uint32 sum = 0;
    for (int round = 0; round < Rounds; ++round) {
        keys.first[round] = sum + key[sum & 3];
        sum += Delta;
        keys.second[round] = sum + key[(sum >> 11) & 3];
    }
    return keys;
}

inline uint32 mix(uint32 v)
{
    return ((v << 4) ^ (v >> 5)) + v;
}

// Count blocks from data on, each on its own, in place.
template <bool Encipher, std::size_t Count>
[[gnu::always_inline]] inline void cipherBlocks(uint8* data, const RoundKeys& keys)
{
    uint32 v0[Count];
    uint32 v1[Count];
    for (std::size_t i = 0; i < Count; ++i) {
        v0[i] = stdext::read_le<uint32>(data + i * BlockSize);
        v1[i] = stdext::read_le<uint32>(data + i * BlockSize + 4);
    }
    for (int step = 0; step < Rounds; ++step) {
        // in locals, which the compiler knows no store to the blocks can change
        const int round = Encipher ? step : Rounds - 1 - step;
        const uint32 first = keys.first[round];
        const uint32 second = keys.second[round];
        for (std::size_t i = 0; i < Count; ++i) {
            if constexpr (Encipher) {
                v0[i] += mix(v1[i]) ^ first;
                v1[i] += mix(v0[i]) ^ second;
            } else {
                v1[i] -= mix(v0[i]) ^ second;
                v0[i] -= mix(v1[i]) ^ first;
            }
        }
    }
    for (std::size_t i = 0; i < Count; ++i) {
        stdext::write_le(data + i * BlockSize, v0[i]);
        stdext::write_le(data + i * BlockSize + 4, v1[i]);
    }
}

// The blocks from offset on, Count at a time while as many are left; returns the offset after.
template <bool Encipher, std::size_t Count>
[[gnu::always_inline]] inline std::size_t cipherRun(uint8* data, std::size_t offset, std::size_t size,
                                                    const RoundKeys& keys)
{
    for (; offset + Count * BlockSize <= size; offset += Count * BlockSize)
        cipherBlocks<Encipher, Count>(data + offset, keys);
    return offset;
}

template <bool Encipher> [[gnu::always_inline]] inline void cipher(uint8* data, std::size_t size, const Key& key)
{
    const RoundKeys keys = roundKeys(key);
    std::size_t offset = cipherRun<Encipher, Lanes>(data, 0, size, keys);
    offset = cipherRun<Encipher, TailLanes>(data, offset, size, keys);
    cipherRun<Encipher, 1>(data, offset, size, keys);
}

} // namespace

// Where the processor has them, eight blocks a vector register instead of four; the helpers are
// inlined so that they are built for each target too.
__attribute__((target_clones("avx2", "default"))) void encipher(uint8* data, std::size_t size, const Key& key)
{
    cipher<true>(data, size, key);
}

__attribute__((target_clones("avx2", "default"))) void decipher(uint8* data, std::size_t size, const Key& key)
{
    cipher<false>(data, size, key);
}

} // namespace xtea
