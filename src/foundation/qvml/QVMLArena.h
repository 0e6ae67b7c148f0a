#pragma once

#include "foundation/stdext/copy.h"
#include "foundation/stdext/shared_object.h"
#include "foundation/stdext/types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class QVMLArena;
using QVMLArenaPtr = stdext::shared_object_ptr<QVMLArena>;

// The memory of markup nodes, kept together. A parse puts the document's text, the nodes it reads
// and their children into one arena, which lives until the last of them is gone; a node changed by
// code gets a small arena for its texts. The texts of a node line take the place of the line
// itself in the arena's copy of the text; other texts are only ever added, so what a node refers
// to never moves.
class QVMLArena : public stdext::shared_object
{
public:
    // Where the texts of one node stand: below the text's size, in the text.
    using Record = uint32;
    // what line() gives for a record without a line: none at all, or a source text of its own
    enum : int32 { NoSource = -1, RecordSource = -2 };

    // The first block holds textSize bytes for the caller to fill (text()) and room more bytes of
    // other texts, so that a node changed by code needs one allocation for its arena. Throws
    // QVMLException for a text beyond what records reach.
    static QVMLArenaPtr create(std::size_t textSize, std::size_t room = 0);
    // The arena of a document's text of textSize bytes, whose lines are reported in name, with a
    // little room for what a parse adds beside it.
    static QVMLArenaPtr forText(std::size_t textSize, std::string_view name);
    // What a record of add() or addWithSource() takes.
    static std::size_t recordSize(std::string_view tag, std::string_view value)
    {
        return LinePrefix + storedSize(tag) + storedSize(value);
    }
    static std::size_t recordSize(std::string_view tag, std::string_view value, std::string_view source)
    {
        return recordSize(tag, value) + storedSize(source);
    }

    ~QVMLArena() override = default;
    // The arena and its first block are one allocation.
    static void operator delete(void* memory) { ::operator delete(memory); }

    char* text() { return reinterpret_cast<char*>(this + 1); }
    std::size_t textSize() const { return m_textSize; }
    // what the lines of the text are reported in
    void setName(std::string_view name);
    std::string_view name() const;

    // a record, and the tag as it stands in it
    struct Stored {
        Record record = 0;
        std::string_view tag;
    };
    // The record of a node line's texts, which lie in the line [lineStart, lineEnd) of text(), in
    // the line's own bytes; its line feed stays. An empty value may have no place. False where
    // they take more room than the line.
    bool place(std::size_t lineStart, std::size_t lineEnd, std::string_view tag, std::string_view value, Stored& stored)
    {
        // In a line shorter than the longest short length, both lengths take one byte.
        if (lineEnd - lineStart < ShortLength) return placeIn<true>(lineStart, lineEnd, tag, value, stored);
        return placeIn<false>(lineStart, lineEnd, tag, value, stored);
    }
    // The record of a node's texts beside the text, with the line it was read from or NoSource.
    Stored add(int32 line, std::string_view tag, std::string_view value)
    {
        Stored stored;
        char* const cursor = reserveText(recordSize(tag, value), stored.record);
        std::memcpy(cursor, &line, LinePrefix);
        char* const tagAt = writeText(cursor + LinePrefix, tag) - tag.size();
        writeText(tagAt + tag.size(), value);
        stored.tag = {tagAt, tag.size()};
        return stored;
    }
    // A record beside the text whose value the caller writes from start on, moving end, up to
    // limit; where it needs more, growValue() moves it. endValue() gives back the room it did not
    // take and leaves [start, end) the value. Nothing else comes into the arena in between.
    struct OpenValue {
        char* start;
        char* end;
        char* limit;
        std::size_t tagSize;
    };
    OpenValue beginValue(int32 line, std::string_view tag, std::size_t most)
    {
        char* const record = reserveText(LinePrefix + storedSize(tag) + 1 + LongBytes + most, m_openRecord);
        std::memcpy(record, &line, LinePrefix);
        // the value's length takes one byte, which a long one makes room for
        char* const start = writeText(record + LinePrefix, tag) + 1;
        return {start, start, m_texts.current + m_texts.size - LongBytes, tag.size()};
    }
    // Room for more bytes at the end.
    [[gnu::noinline]] void growValue(OpenValue& open, std::size_t more);
    Stored endValue(OpenValue& open)
    {
        const auto size = static_cast<std::size_t>(open.end - open.start);
        char* const length = open.start - 1;
        if (size >= ShortLength) {
            std::memmove(open.start + LongBytes, open.start, size);
            open.start += LongBytes;
            open.end += LongBytes;
        }
        writeLength(length, size);
        const std::string_view tag(length - open.tagSize, open.tagSize);
        m_texts.used = static_cast<std::size_t>(open.end - m_texts.current);
        return {m_openRecord, tag};
    }
    // The same with a source text of its own.
    Record addWithSource(std::string_view tag, std::string_view value, std::string_view source);

    // tag and value
    std::pair<std::string_view, std::string_view> texts(Record record) const;
    // the line of a record, NoSource or RecordSource
    int32 line(Record record) const;
    // the source text of a record of addWithSource()
    std::string_view sourceText(Record record) const;

    // Room for one node, of the same size each time; the memory is given back with the arena.
    void* allocateNode(std::size_t size)
    {
        if (void* memory = m_freeNodes) {
            std::memcpy(&m_freeNodes, memory, sizeof(m_freeNodes));
            return memory;
        }
        return allocate(size);
    }
    void releaseNode(void* memory)
    {
        if (!m_parsing) return;
        std::memcpy(memory, &m_freeNodes, sizeof(m_freeNodes));
        m_freeNodes = memory;
    }
    // Room of any size, a multiple of 8, beside the nodes; it goes only with the whole arena.
    void* allocate(std::size_t size)
    {
        // a block's start is aligned for any object, and sizes that are multiples of 8 keep the
        // next one aligned for a node
        if (!m_nodes.fits(size)) return m_nodes.reserve(size, false);
        m_nodes.used += size;
        return m_nodes.current + m_nodes.used - size;
    }

    // While a parse runs, the room of a node it replaces serves the next; afterwards nodes are
    // only ever made elsewhere, and their rooms go with the arena.
    void setParsing(bool parsing) { m_parsing = parsing; }

private:
    // A length below ShortLength takes one byte, a longer one LongLength and seven bits in each of
    // LongBytes bytes. No length byte is a line feed: records in the text keep its lines
    // countable. Before a length there may be Filler bytes, which a record in a line leaves where
    // the line had what stood between its texts.
    static constexpr std::size_t ShortLength = 253;
    static constexpr uint8 Filler = 0xFE;
    static constexpr uint8 LongLength = 0xFF;
    static constexpr int LongBytes = 5;
    // a record beside the text starts with its line
    static constexpr std::size_t LinePrefix = sizeof(int32);

    static std::size_t lengthSize(std::size_t length) { return length < ShortLength ? 1 : 1 + LongBytes; }
    // Short: the length is known to be short.
    template <bool Short = false> static char* writeLength(char* cursor, std::size_t length)
    {
        if (!Short && length >= ShortLength) return writeLongLength(cursor, length);
        *cursor = static_cast<char>(length + (length >= '\n' ? 1 : 0));
        return cursor + 1;
    }
    static char* writeLongLength(char* cursor, std::size_t length);
    static std::string_view readText(const char*& cursor);
    static char* writeText(char* cursor, std::string_view text)
    {
        cursor = writeLength(cursor, text.size());
        stdext::move_bytes(cursor, text.data(), text.size());
        return cursor + text.size();
    }
    static std::size_t storedSize(std::string_view text) { return lengthSize(text.size()) + text.size(); }

    template <bool Short>
    bool placeIn(std::size_t lineStart, std::size_t lineEnd, std::string_view tag, std::string_view value,
                 Stored& stored)
    {
        // Most lines have room before the tag and between the texts: both stay, the lengths go
        // before them and fillers take what is left between.
        char* data = text();
        const std::size_t tagLength = Short ? 1 : lengthSize(tag.size());
        const std::size_t valueLength = Short ? 1 : lengthSize(value.size());
        const auto tagAt = static_cast<std::size_t>(tag.data() - data);
        const std::size_t tagEnd = tagAt + tag.size();
        // an empty value needs only the room of its length
        const std::size_t valueAt =
            value.empty() ? tagEnd + valueLength : static_cast<std::size_t>(value.data() - data);
        if (tagAt < lineStart + tagLength || valueAt < tagEnd + valueLength || valueAt > lineEnd) {
            // A line of a tag alone ends with it: the tag moves one step back for the length of
            // its empty value, as the general move would put it.
            if (!value.empty() || tagEnd != lineEnd || tagAt < lineStart + tagLength + valueLength)
                return placeMoved(lineStart, lineEnd, tag, value, stored);
            stdext::move_bytes(data + tagAt - valueLength, tag.data(), tag.size());
            writeLength<Short>(data + tagAt - valueLength - tagLength, tag.size());
            writeLength<Short>(data + tagEnd - valueLength, 0);
            stored = {static_cast<Record>(tagAt - valueLength - tagLength), {data + tagAt - valueLength, tag.size()}};
            return true;
        }
        writeLength<Short>(data + tagAt - tagLength, tag.size());
        // Mostly the colon alone, nothing for an empty value: the value's length then takes the
        // filler's place, so that one byte is always written.
        const std::size_t fill = valueAt - valueLength - tagEnd;
        if (fill <= 1)
            data[tagEnd] = static_cast<char>(Filler);
        else
            std::memset(data + tagEnd, Filler, fill);
        writeLength<Short>(data + valueAt - valueLength, value.size());
        stored = {static_cast<Record>(tagAt - tagLength), tag};
        return true;
    }
    // what place() does where the texts must move
    bool placeMoved(std::size_t lineStart, std::size_t lineEnd, std::string_view tag, std::string_view value,
                    Stored& stored);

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

    QVMLArena(std::size_t textSize, std::size_t room);

    const char* address(Record record) const;
    // Room for a record of size bytes beside the text, and where it stands.
    char* reserveText(std::size_t size, Record& record)
    {
        if (m_texts.used + size > m_texts.size) addTextBlock(size);
        record = static_cast<Record>(m_textSize + m_textsBase + m_texts.used);
        m_texts.used += size;
        return m_texts.current + m_texts.used - size;
    }
    void addTextBlock(std::size_t size);
    // the lines before each step of the text, worked out when a line is first asked for
    void countLines() const;

    std::size_t m_textSize;
    // the record of the name, none while it has none
    Record m_name = 0;
    bool m_hasName = false;
    // Texts beside the text: the room of the first block, then blocks of their own, each starting
    // at a page of its own so that a record finds its address in one step.
    Blocks m_texts;
    // where the current block of m_texts starts, after the text
    std::size_t m_textsBase = 0;
    // where each page after the first block's room starts
    std::vector<const char*> m_pages;
    Blocks m_nodes;
    // the rooms of destroyed nodes, each holding the next
    void* m_freeNodes = nullptr;
    bool m_parsing = false;
    mutable std::vector<uint32> m_linesBefore;
    // the record of beginValue()
    Record m_openRecord = 0;
};

// A counted arena beside four flags of the node that holds it, which take the low bits of its
// address: an arena is allocated for any object, so they are always free.
class QVMLFlaggedArena
{
public:
    static constexpr uintptr_t FlagBits = 15;
    static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ > FlagBits);

    QVMLFlaggedArena() = default;
    QVMLFlaggedArena(const QVMLFlaggedArena&) = delete;
    QVMLFlaggedArena& operator=(const QVMLFlaggedArena&) = delete;
    ~QVMLFlaggedArena()
    {
        if (QVMLArena* arena = get()) arena->release();
    }

    QVMLArena* get() const { return reinterpret_cast<QVMLArena*>(m_bits & ~FlagBits); }
    QVMLArena* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    // for a holder that has neither an arena nor flags yet
    void set(QVMLArena* arena, uintptr_t flags)
    {
        arena->add_ref();
        m_bits = reinterpret_cast<uintptr_t>(arena) | flags;
    }
    // The flags stay.
    void reset(QVMLArena* arena)
    {
        if (arena) arena->add_ref();
        QVMLArena* old = get();
        m_bits = reinterpret_cast<uintptr_t>(arena) | (m_bits & FlagBits);
        if (old) old->release();
    }
    // The reference goes to the caller; the flags stay.
    QVMLArenaPtr take()
    {
        const QVMLArenaPtr arena(get(), false);
        m_bits &= FlagBits;
        return arena;
    }

    bool flag(uintptr_t flag) const { return (m_bits & flag) != 0; }
    void setFlag(uintptr_t flag, bool on) { m_bits = on ? m_bits | flag : m_bits & ~flag; }

private:
    uintptr_t m_bits = 0;
};
