#include "net/Xtea.h"

#include "foundation/stdext/bytes.h"
#include "foundation/stdext/format.h"
#include "support/CaseNames.h"
#include "support/XteaReference.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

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

INSTANTIATE_TEST_SUITE_P(Published, XteaVectors, ::testing::ValuesIn(s_vectors),
                         numberedCaseNamesBy([](const XteaVector& v) {
                             return stdext::format("%08x%08x", v.plain[0], v.plain[1]);
                         }));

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

// The cipher takes many blocks side by side and the last ones in smaller groups; whatever the
// length and the position in memory, it must agree with the one-block loop byte for byte, and the
// bytes after the last whole block stay as they are.
TEST(Xtea, AgreesWithTheOneBlockLoopOnRandomKeysAndLengths)
{
    // the words of one engine run: keys, lengths and bytes
    std::mt19937 engine(16);
    const auto random = [&engine] { return static_cast<uint32>(engine()); };
    for (int run = 0; run < 400; ++run) {
        const xtea::Key key = {random(), random(), random(), random()};
        const std::size_t size = random() % 1200;
        const std::size_t misalignment = random() % 8;
        std::vector<uint8> plain(size);
        for (uint8& byte : plain)
            byte = static_cast<uint8>(random());

        std::vector<uint8> expected = plain;
        xtea_reference::encipher(expected.data(), size, key);
        std::vector<uint8> buffer(misalignment + size);
        std::copy(plain.begin(), plain.end(), buffer.begin() + static_cast<std::ptrdiff_t>(misalignment));
        xtea::encipher(buffer.data() + misalignment, size, key);
        ASSERT_TRUE(
            std::equal(expected.begin(), expected.end(), buffer.begin() + static_cast<std::ptrdiff_t>(misalignment)))
            << "enciphering " << size << " bytes";

        // deciphered on its own too, from what the reference deciphers
        std::vector<uint8> reference = expected;
        xtea_reference::decipher(reference.data(), size, key);
        xtea::decipher(buffer.data() + misalignment, size, key);
        ASSERT_TRUE(
            std::equal(reference.begin(), reference.end(), buffer.begin() + static_cast<std::ptrdiff_t>(misalignment)))
            << "deciphering " << size << " bytes";
        ASSERT_EQ(reference, plain);
    }
}
