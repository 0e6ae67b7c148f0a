#include "foundation/qvml/QVMLArena.h"

#include "foundation/qvml/QVMLException.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

// A record is named by its block and its position in it; a position is below PositionLimit, and a
// text too long for a block gets one of its own, starting at position 0.
constexpr int PositionBits = 16;
constexpr std::size_t PositionLimit = std::size_t{1} << PositionBits;
constexpr std::size_t MaxBlocks = std::size_t{1} << (32 - PositionBits);
constexpr std::size_t FirstGrownBlockSize = 4096;
// Blocks grow no larger than this, which the allocator still takes from its heap rather than
// mapping fresh pages for each.
constexpr std::size_t LargestBlockSize = PositionLimit;

// A length below LongLength takes one byte; a longer one that byte and the length's own bytes.
constexpr uint8 LongLength = 0xFF;

std::size_t lengthSize(std::size_t length)
{
    return length < LongLength ? 1 : 1 + sizeof(std::size_t);
}

char* writeText(char* cursor, std::string_view text)
{
    if (text.size() < LongLength) {
        *cursor++ = static_cast<char>(text.size());
    } else {
        *cursor++ = static_cast<char>(LongLength);
        const std::size_t length = text.size();
        std::memcpy(cursor, &length, sizeof(length));
        cursor += sizeof(length);
    }
    // an empty view may have no data at all
    if (!text.empty()) std::memcpy(cursor, text.data(), text.size());
    return cursor + text.size();
}

std::string_view readText(const char*& cursor)
{
    std::size_t length = static_cast<uint8>(*cursor++);
    if (length == LongLength) {
        std::memcpy(&length, cursor, sizeof(length));
        cursor += sizeof(length);
    }
    const std::string_view text(cursor, length);
    cursor += length;
    return text;
}

} // namespace

QVMLArenaPtr QVMLArena::create(std::string_view source, std::size_t room)
{
    const std::size_t sourceSize = lengthSize(source.size()) + source.size();
    const std::size_t firstBlockSize = sourceSize + room;
    void* memory = ::operator new(sizeof(QVMLArena) + firstBlockSize);
    const QVMLArenaPtr arena(::new (memory) QVMLArena(firstBlockSize));
    arena->add({source});
    return arena;
}

std::size_t QVMLArena::recordSize(std::initializer_list<std::string_view> texts)
{
    std::size_t size = 0;
    for (const std::string_view text : texts)
        size += lengthSize(text.size()) + text.size();
    return size;
}

QVMLArena::QVMLArena(std::size_t firstBlockSize)
{
    m_texts.current = reinterpret_cast<char*>(this + 1);
    m_texts.size = firstBlockSize;
}

QVMLArena::Record QVMLArena::add(std::initializer_list<std::string_view> texts)
{
    Record record = 0;
    char* cursor = reserveText(recordSize(texts), record);
    for (const std::string_view text : texts)
        cursor = writeText(cursor, text);
    return record;
}

std::string_view QVMLArena::text(Record record, int index) const
{
    const char* cursor = address(record);
    for (int i = 0; i < index; ++i)
        readText(cursor);
    return readText(cursor);
}

std::pair<std::string_view, std::string_view> QVMLArena::firstTwo(Record record) const
{
    const char* cursor = address(record);
    const std::string_view first = readText(cursor);
    return {first, readText(cursor)};
}

void* QVMLArena::allocateNode(std::size_t size)
{
    if (void* memory = m_freeNodes) {
        std::memcpy(&m_freeNodes, memory, sizeof(m_freeNodes));
        return memory;
    }
    return allocate(size);
}

void* QVMLArena::allocate(std::size_t size)
{
    // a block's start is aligned for any object, and sizes that are multiples of 8 keep the next
    // one aligned for a node
    return m_nodes.reserve(size, m_nodes.fits(size));
}

void QVMLArena::releaseNode(void* memory)
{
    std::memcpy(memory, &m_freeNodes, sizeof(m_freeNodes));
    m_freeNodes = memory;
}

const char* QVMLArena::address(Record record) const
{
    const std::size_t block = record >> PositionBits;
    const char* data = block == 0 ? reinterpret_cast<const char*>(this + 1) : m_texts.owned[block - 1].get();
    return data + (record & (PositionLimit - 1));
}

char* QVMLArena::reserveText(std::size_t size, Record& record)
{
    const bool fits = m_texts.fits(size) && m_texts.used < PositionLimit;
    if (!fits && m_texts.owned.size() + 1 >= MaxBlocks)
        throw QVMLException(nullptr, "too much text in one document", -1);
    char* data = m_texts.reserve(size, fits);
    record = static_cast<Record>((m_texts.owned.size() << PositionBits) | (m_texts.used - size));
    return data;
}

char* QVMLArena::Blocks::reserve(std::size_t bytes, bool fits)
{
    if (!fits) {
        // doubling up to the largest block, so that small files stay small
        size = std::max(std::clamp(size * 2, FirstGrownBlockSize, LargestBlockSize), bytes);
        owned.push_back(std::make_unique_for_overwrite<char[]>(size));
        current = owned.back().get();
        used = 0;
    }
    used += bytes;
    return current + used - bytes;
}
