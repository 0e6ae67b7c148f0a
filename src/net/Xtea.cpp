#include "net/Xtea.h"

#include <boost/endian/conversion.hpp>

namespace xtea
{

namespace
{

constexpr uint32 Delta = 0x9E3779B9;
constexpr int Cycles = 32;

uint32 load(const uint8* bytes)
{
    return boost::endian::endian_load<uint32, 4, boost::endian::order::little>(bytes);
}

void store(uint8* bytes, uint32 value)
{
    boost::endian::endian_store<uint32, 4, boost::endian::order::little>(bytes, value);
}

} // namespace

void encipher(uint8* data, std::size_t size, const Key& key)
{
    for (std::size_t offset = 0; offset + 8 <= size; offset += 8) {
        uint32 v0 = load(data + offset);
        uint32 v1 = load(data + offset + 4);
        uint32 sum = 0;
        for (int i = 0; i < Cycles; ++i) {
            v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
            sum += Delta;
            v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
        }
        store(data + offset, v0);
        store(data + offset + 4, v1);
    }
}

void decipher(uint8* data, std::size_t size, const Key& key)
{
    for (std::size_t offset = 0; offset + 8 <= size; offset += 8) {
        uint32 v0 = load(data + offset);
        uint32 v1 = load(data + offset + 4);
        uint32 sum = Delta * Cycles;
        for (int i = 0; i < Cycles; ++i) {
            v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
            sum -= Delta;
            v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
        }
        store(data + offset, v0);
        store(data + offset + 4, v1);
    }
}

} // namespace xtea
