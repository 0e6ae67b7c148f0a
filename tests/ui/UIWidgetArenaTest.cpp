#include "ui/UIWidgetArena.h"
#include "ui/UIWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
bool startsALine(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) % UIWidgetArena::BlockAlignment == 0;
}
} // namespace

// The widget layout keeps what the walks read in the first lines of a widget: lines of the
// object only when the object starts one.
TEST(UIWidgetArena, EveryBlockStartsACacheLineAndLiveBlocksDoNotOverlap)
{
    struct Block {
        char* bytes;
        std::size_t size;
    };
    std::vector<Block> blocks;
    for (int round = 0; round < 200; ++round) {
        for (const std::size_t size : {std::size_t(1), std::size_t(100), sizeof(UIWidget), std::size_t(100000)}) {
            char* bytes = static_cast<char*>(UIWidgetArena::allocate(size));
            EXPECT_TRUE(startsALine(bytes)) << size;
            std::memset(bytes, round & 0xff, size);
            blocks.push_back({bytes, size});
        }
        // every other block back, to be handed out again
        if (round % 2) {
            UIWidgetArena::release(blocks[blocks.size() - 3].bytes, blocks[blocks.size() - 3].size);
            blocks.erase(blocks.end() - 3);
        }
    }
    std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.bytes < b.bytes; });
    for (std::size_t i = 1; i < blocks.size(); ++i)
        EXPECT_LE(blocks[i - 1].bytes + blocks[i - 1].size, blocks[i].bytes);
    for (const Block& block : blocks)
        UIWidgetArena::release(block.bytes, block.size);
}

TEST(UIWidgetArena, AWidgetOfAnyClassStartsACacheLine)
{
    class Derived : public UIWidget
    {
        char m_more[300] = {};
    };
    for (int i = 0; i < 3; ++i) {
        const UIWidgetPtr plain(new UIWidget);
        const UIWidgetPtr derived(new Derived);
        EXPECT_TRUE(startsALine(plain.get()));
        EXPECT_TRUE(startsALine(derived.get()));
    }
}
