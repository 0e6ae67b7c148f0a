#pragma once

#include "foundation/stdext/shared_object.h"
#include "foundation/stdext/types.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class QVMLArena;
using QVMLArenaPtr = stdext::shared_object_ptr<QVMLArena>;

// The memory of markup nodes, kept together. A parse puts the file's name, the tag and value of
// every node it reads and those nodes themselves into one arena, which lives until the last of
// them is gone; a node changed by code gets a small arena for its texts. Texts are only ever
// added, so what a node refers to never moves.
class QVMLArena : public stdext::shared_object
{
public:
    // Where the texts of one node stand.
    using Record = uint32;

    // The first block holds the source and room more bytes of texts, so that a node changed by
    // code needs one allocation for its arena.
    static QVMLArenaPtr create(std::string_view source, std::size_t room = 0);
    // What the texts of one node take.
    static std::size_t recordSize(std::initializer_list<std::string_view> texts);

    ~QVMLArena() override = default;
    // The arena and its first block are one allocation.
    static void operator delete(void* memory) { ::operator delete(memory); }

    // The texts of one node, read back by their index.
    Record add(std::initializer_list<std::string_view> texts);
    std::string_view text(Record record, int index) const;
    // The first two texts of a record, read in one go.
    std::pair<std::string_view, std::string_view> firstTwo(Record record) const;
    // the source of every node the parse reads, with their lines
    std::string_view source() const { return text(0, 0); }

    // Room for one node, of the same size each time; a destroyed node's room serves the next, and
    // the memory is given back with the arena.
    void* allocateNode(std::size_t size);
    void releaseNode(void* memory);
    // Room of any size, a multiple of 8, beside the nodes; it goes only with the whole arena.
    void* allocate(std::size_t size);

private:
    // Blocks taken one after the other, each up to twice the one before.
    struct Blocks {
        std::vector<std::unique_ptr<char[]>> owned;
        char* current = nullptr;
        std::size_t size = 0;
        std::size_t used = 0;

        bool fits(std::size_t bytes) const { return used + bytes <= size; }
        // In the current block, or at the start of a new one unless it fits.
        char* reserve(std::size_t bytes, bool fits);
    };

    explicit QVMLArena(std::size_t firstBlockSize);

    const char* address(Record record) const;
    char* reserveText(std::size_t size, Record& record);

    // the first block of texts follows the arena in memory
    Blocks m_texts;
    Blocks m_nodes;
    // the rooms of destroyed nodes, each holding the next
    void* m_freeNodes = nullptr;
};
