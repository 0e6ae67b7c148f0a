#include "net/Xtea.h"

#include "foundation/stdext/bytes.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

// The published vectors, as the words of the key and of the block.
struct XteaVector {
    xtea::Key key;
    std::array<uint32, 2> plain;
    std::array<uint32, 2> cipher;
};

const XteaVector s_vectors[] = {
    {{0x00010203, 0x04050607, 0x08090a0b, 0x0c0d0e0f}, {0x41424344, 0x45464748}, {0x497df3d0, 0x72612cb5}},
    {{0x00010203, 0x04050607, 0x08090a0b, 0x0c0d0e0f}, {0x41414141, 0x41414141}, {0xe78f2d13, 0x744341d8}},
    {{0x00010203, 0x04050607, 0x08090a0b, 0x0c0d0e0f}, {0x5a5b6e27, 0x8948d77f}, {0x41414141, 0x41414141}},
    {{0, 0, 0, 0}, {0x41424344, 0x45464748}, {0xa0390589, 0xf8b8efa5}},
    {{0, 0, 0, 0}, {0x41414141, 0x41414141}, {0xed23375a, 0x821a8c2d}},
    {{0, 0, 0, 0}, {0x70e1225d, 0x6e4e7655}, {0x41414141, 0x41414141}},
    {{0, 0, 0, 0}, {0, 0}, {0xdee9d4d8, 0xf7131ed9}},
};

// v0 at the lower address, each word little-endian
std::array<uint8, 8> blockOf(const std::array<uint32, 2>& words)
{
    std::array<uint8, 8> block{};
    stdext::write_le(block.data(), words[0]);
    stdext::write_le(block.data() + 4, words[1]);
    return block;
}

class XteaVectors : public ::testing::TestWithParam<XteaVector>
{
};

} // namespace

TEST_P(XteaVectors, EnciphersToThePublishedBlock)
{
    std::array<uint8, 8> block = blockOf(GetParam().plain);
    xtea::encipher(block.data(), block.size(), GetParam().key);
    EXPECT_EQ(block, blockOf(GetParam().cipher));
}

TEST_P(XteaVectors, DeciphersThePublishedBlock)
{
    std::array<uint8, 8> block = blockOf(GetParam().cipher);
    xtea::decipher(block.data(), block.size(), GetParam().key);
    EXPECT_EQ(block, blockOf(GetParam().plain));
}

INSTANTIATE_TEST_SUITE_P(Published, XteaVectors, ::testing::ValuesIn(s_vectors));

TEST(Xtea, BlocksAreEncipheredEachOnTheirOwn)
{
    const xtea::Key key = {1, 2, 3, 4};
    std::array<uint8, 24> data{};
    for (std::size_t i = 0; i < 8; ++i)
        data[i] = data[16 + i] = static_cast<uint8>(i * 17);
    const std::array<uint8, 24> plain = data;

    xtea::encipher(data.data(), data.size(), key);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 8, data.begin() + 16));
    EXPECT_NE(data, plain);

    xtea::decipher(data.data(), data.size(), key);
    EXPECT_EQ(data, plain);
}
