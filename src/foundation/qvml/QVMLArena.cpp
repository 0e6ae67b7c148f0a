#include "foundation/qvml/QVMLArena.h"

#include "foundation/qvml/QVMLException.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

// Records beside the text are named by their page and their position in it.
constexpr int PageBits = 16;
constexpr std::size_t PageSize = std::size_t{1} << PageBits;
// all that a record reaches, the text and the pages after it
constexpr std::size_t RecordSpace = std::size_t{1} << 32;
constexpr std::size_t FirstGrownBlockSize = 4096;
// Node blocks grow no larger than this, which the allocator still takes from its heap rather than
// mapping fresh pages for each.
constexpr std::size_t LargestNodeBlockSize = PageSize;
// a line's number is counted from the last step of the text before it
constexpr int LineStepBits = 12;

} // namespace

char* QVMLArena::writeLongLength(char* cursor, std::size_t length)
{
    *cursor++ = static_cast<char>(LongLength);
    for (int i = 0; i < LongBytes; ++i)
        *cursor++ = static_cast<char>(0x80 | ((length >> (7 * i)) & 0x7F));
    return cursor;
}

std::string_view QVMLArena::readText(const char*& cursor)
{
    auto first = static_cast<uint8>(*cursor++);
    while (first == Filler)
        first = static_cast<uint8>(*cursor++);
    std::size_t length = first - (first > '\n' ? 1 : 0);
    if (first == LongLength) {
        length = 0;
        for (int i = 0; i < LongBytes; ++i)
            length |= std::size_t{static_cast<uint8>(*cursor++) & 0x7Fu} << (7 * i);
    }
    const std::string_view text(cursor, length);
    cursor += length;
    return text;
}

QVMLArenaPtr QVMLArena::create(std::size_t textSize, std::size_t room)
{
    if (textSize >= RecordSpace - 2 * PageSize) throw QVMLException(nullptr, "too much text in one document", -1);
    room = std::min(room, PageSize);
    void* memory = ::operator new(sizeof(QVMLArena) + textSize + room);
    return QVMLArenaPtr(::new (memory) QVMLArena(textSize, room));
}

QVMLArenaPtr QVMLArena::forText(std::size_t textSize, std::string_view name)
{
    // a small document's few blocks and lists beside it in one allocation
    constexpr std::size_t MostRoom = 4096;
    QVMLArenaPtr arena = create(textSize, storedSize(name) + std::min(textSize / 8, MostRoom));
    arena->setName(name);
    return arena;
}

QVMLArena::QVMLArena(std::size_t textSize, std::size_t room) : m_textSize(textSize)
{
    m_texts.current = text() + textSize;
    m_texts.size = room;
}

void QVMLArena::setName(std::string_view name)
{
    writeText(reserveText(storedSize(name), m_name), name);
    m_hasName = true;
}

std::string_view QVMLArena::name() const
{
    if (!m_hasName) return {};
    const char* cursor = address(m_name);
    return readText(cursor);
}

bool QVMLArena::placeMoved(std::size_t lineStart, std::size_t lineEnd, std::string_view tag, std::string_view value,
                           Stored& stored)
{
    char* data = text();
    const std::size_t tagLength = lengthSize(tag.size());
    const std::size_t valueLength = lengthSize(value.size());
    const std::size_t tagEnd = static_cast<std::size_t>(tag.data() - data) + tag.size();
    const std::size_t before = tagLength + tag.size() + valueLength;
    if (before + value.size() > lineEnd - lineStart) return false;
    const std::size_t valueAt = value.empty() ? tagEnd : static_cast<std::size_t>(value.data() - data);
    // the value stays where it is when the rest fits before it, and the record starts the line else
    const std::size_t start = valueAt >= lineStart + before ? valueAt - before : lineStart;
    char* const tagTo = data + start + tagLength;
    char* const valueTo = data + start + before;
    // Whatever moves away from the other goes first, so that neither text is overwritten before
    // it moves; the lengths take their places last.
    if (!value.empty() && valueTo > value.data()) {
        std::memmove(valueTo, value.data(), value.size());
        std::memmove(tagTo, tag.data(), tag.size());
    } else {
        std::memmove(tagTo, tag.data(), tag.size());
        if (!value.empty()) std::memmove(valueTo, value.data(), value.size());
    }
    writeLength(data + start, tag.size());
    writeLength(valueTo - valueLength, value.size());
    stored = {static_cast<Record>(start), {tagTo, tag.size()}};
    return true;
}

void QVMLArena::growValue(OpenValue& open, std::size_t more)
{
    char* const record = open.start - 1 - open.tagSize - lengthSize(open.tagSize) - LinePrefix;
    const auto written = static_cast<std::size_t>(open.end - record);
    // a block the value has to itself goes once it has moved, so that a long one holds no more
    // than the room it moves to
    const bool alone = record == m_texts.current && !m_texts.owned.empty() && m_texts.owned.back().get() == record;
    // twice what it needs, so that a long value moves a few times only
    addTextBlock(2 * (written + more + LongBytes));
    m_openRecord = static_cast<Record>(m_textSize + m_textsBase);
    std::memcpy(m_texts.current, record, written);
    if (alone) m_texts.owned[m_texts.owned.size() - 2].reset();
    const std::ptrdiff_t moved = m_texts.current - record;
    open.start += moved;
    open.end += moved;
    open.limit = m_texts.current + m_texts.size - LongBytes;
}

QVMLArena::Record QVMLArena::addWithSource(std::string_view tag, std::string_view value, std::string_view source)
{
    Record record = 0;
    char* cursor = reserveText(recordSize(tag, value, source), record);
    const int32 line = RecordSource;
    std::memcpy(cursor, &line, LinePrefix);
    writeText(writeText(writeText(cursor + LinePrefix, tag), value), source);
    return record;
}

std::pair<std::string_view, std::string_view> QVMLArena::texts(Record record) const
{
    const char* cursor = address(record);
    if (record >= m_textSize) cursor += LinePrefix;
    const std::string_view tag = readText(cursor);
    return {tag, readText(cursor)};
}

int32 QVMLArena::line(Record record) const
{
    if (record >= m_textSize) {
        int32 line = 0;
        std::memcpy(&line, address(record), sizeof(line));
        return line;
    }
    if (m_linesBefore.empty()) countLines();
    const std::size_t step = record >> LineStepBits;
    const char* from = reinterpret_cast<const char*>(this + 1) + (step << LineStepBits);
    const auto feeds = std::count(from, reinterpret_cast<const char*>(this + 1) + record, '\n');
    return static_cast<int32>(1 + m_linesBefore[step] + static_cast<std::size_t>(feeds));
}

std::string_view QVMLArena::sourceText(Record record) const
{
    const char* cursor = address(record) + LinePrefix;
    readText(cursor);
    readText(cursor);
    return readText(cursor);
}

void QVMLArena::countLines() const
{
    const char* data = reinterpret_cast<const char*>(this + 1);
    const std::size_t steps = (m_textSize >> LineStepBits) + 1;
    m_linesBefore.resize(steps);
    uint32 lines = 0;
    for (std::size_t step = 0; step < steps; ++step) {
        m_linesBefore[step] = lines;
        const std::size_t start = step << LineStepBits;
        const std::size_t end = std::min(m_textSize, start + (std::size_t{1} << LineStepBits));
        if (start < end) lines += static_cast<uint32>(std::count(data + start, data + end, '\n'));
    }
}

const char* QVMLArena::address(Record record) const
{
    const char* data = reinterpret_cast<const char*>(this + 1);
    if (record < m_textSize + PageSize) return data + record;
    const std::size_t offset = record - m_textSize;
    return m_pages[(offset >> PageBits) - 1] + (offset & (PageSize - 1));
}

void QVMLArena::addTextBlock(std::size_t size)
{
    // doubling up to a page, so that small files stay small
    const std::size_t blockSize = std::max(std::clamp(m_texts.size * 2, FirstGrownBlockSize, PageSize), size);
    const std::size_t pages = (blockSize + PageSize - 1) / PageSize;
    const std::size_t base = (m_pages.size() + 1) * PageSize;
    if (m_textSize + base + pages * PageSize > RecordSpace)
        throw QVMLException(nullptr, "too much text in one document", -1);
    m_texts.owned.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
    m_texts.current = m_texts.owned.back().get();
    m_texts.size = blockSize;
    m_texts.used = 0;
    m_textsBase = base;
    for (std::size_t page = 0; page < pages; ++page)
        m_pages.push_back(m_texts.current + page * PageSize);
}

char* QVMLArena::Blocks::reserve(std::size_t bytes, bool fits)
{
    if (!fits) {
        // doubling up to the largest block, so that small files stay small
        size = std::max(std::clamp(size * 2, FirstGrownBlockSize, LargestNodeBlockSize), bytes);
        owned.push_back(std::make_unique_for_overwrite<char[]>(size));
        current = owned.back().get();
        used = 0;
    }
    used += bytes;
    return current + used - bytes;
}
