#include "foundation/qvml/QVMLParser.h"

#include "foundation/qvml/QVMLDocument.h"
#include "foundation/qvml/QVMLException.h"
#include "foundation/qvml/QVMLParserOpenNode.h"
#include "foundation/stdext/copy.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

// Either end of a text without the white space there.
std::size_t skipSpace(const char* text, std::size_t first, std::size_t last, const stdext::white_space& space)
{
    while (first < last && space.contains(text[first]))
        ++first;
    return first;
}

std::size_t dropSpace(const char* text, std::size_t first, std::size_t last, const stdext::white_space& space)
{
    while (last > first && space.contains(text[last - 1]))
        --last;
    return last;
}

// what an item's text is not simply copied past
constexpr std::array<bool, 256> ItemSpecial = [] {
    std::array<bool, 256> special{};
    for (const char c : {',', '"', '\\'})
        special[static_cast<uint8>(c)] = true;
    return special;
}();

} // namespace

// Quoted text has always been read by replacing, one after the other, each pair of backslashes
// with one, then a backslash before a double quote, 't', 'n' and an apostrophe with what it
// stands for. In one pass: a run of backslashes keeps half of them, rounded up, and the last of
// those still makes an escape with the character after the run.
std::string_view QVMLParser::unquote(std::string_view value, std::string& scratch)
{
    if (!isQuoted(value)) return value;
    const std::string_view text = value.size() > 1 ? value.substr(1, value.size() - 2) : std::string_view();
    if (text.find('\\') == std::string_view::npos) return text;
    scratch.clear();
    scratch.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t run = text.find('\\', i);
        scratch.append(text.substr(i, run - i));
        if (run == std::string_view::npos) break;
        i = std::min(text.find_first_not_of('\\', run), text.size());
        std::size_t kept = (i - run + 1) / 2;
        const char next = i < text.size() ? text[i] : '\0';
        const char escaped = next == '"' ? '"' : next == 't' ? '\t' : next == 'n' ? '\n' : next == '\'' ? '\'' : '\0';
        if (escaped != '\0') {
            --kept;
            ++i;
        }
        scratch.append(kept, '\\');
        if (escaped != '\0') scratch += escaped;
    }
    return scratch;
}

QVMLParser::QVMLParser(const QVMLDocumentPtr& document, const QVMLArenaPtr& arena, const char* from)
    : m_document(document), m_arena(arena), m_text(arena->text()), m_from(from ? from : m_text),
      m_size(arena->textSize())
{
    m_arena->setParsing(true);
    m_parents.emplace_back(*this).openRoot(*document);
    m_current = &m_parents.front();
}

QVMLParser::~QVMLParser()
{
    m_arena->setParsing(false);
}

void QVMLParser::fail(const char* error, int line) const
{
    throw QVMLException(m_document.get(), error, line);
}

void QVMLParser::failIndentation(const Line& line) const
{
    if (line.start + line.blanks < line.end && m_text[line.start + line.blanks] == '\t')
        fail("indentation with tabs are not allowed", m_currentLine);
    fail("must indent every 2 spaces", m_currentLine);
}

// A final line feed ends the last line; it does not start an empty one. The indentation, the
// line feed and the first colon are found in one pass, sixteen bytes a step where the processor
// compares them at once. A block's lines have no use for the colon.
template <bool FindColon> [[gnu::always_inline]] inline QVMLParser::Line QVMLParser::nextLine()
{
    Line line{m_next, m_size, 0, std::string_view::npos};
    std::size_t at = m_next;
    bool indented = false;
#if defined(__SSE2__)
    const auto step = [&](std::size_t from) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_from + from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(m_text + from), bytes);
        return bytes;
    };
    const auto mask = [](__m128i bytes, char c) {
        return static_cast<uint32>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
    };
    // the indentation first, then the rest without looking for its end again
    __m128i bytes{};
    uint32 other = 0;
    for (; other == 0 && at + 16 <= m_size; at += 16) {
        bytes = step(at);
        other = ~mask(bytes, ' ') & 0xFFFF;
    }
    if (other != 0) {
        at -= 16;
        line.blanks = at + static_cast<std::size_t>(std::countr_zero(other)) - m_next;
        indented = true;
        for (;;) {
            // spaces are neither: nothing of the indentation is found here
            const uint32 feeds = mask(bytes, '\n');
            if constexpr (FindColon) {
                const uint32 colons = mask(bytes, ':') & (feeds != 0 ? (feeds & (0 - feeds)) - 1 : 0xFFFF);
                if (colons != 0 && line.colon == std::string_view::npos) line.colon = at + std::countr_zero(colons);
            }
            if (feeds != 0) {
                line.end = at + static_cast<std::size_t>(std::countr_zero(feeds));
                return line;
            }
            at += 16;
            if (at + 16 > m_size) break;
            bytes = step(at);
        }
    }
#endif
    for (; at < m_size; ++at) {
        const char c = m_from[at];
        m_text[at] = c;
        if (!indented) {
            if (c == ' ') continue;
            line.blanks = at - m_next;
            indented = true;
        }
        if (c == '\n') {
            line.end = at;
            return line;
        }
        if (FindColon && c == ':' && line.colon == std::string_view::npos) line.colon = at;
    }
    if (!indented) line.blanks = m_size - m_next;
    return line;
}

[[gnu::always_inline]] inline void QVMLParser::take(const Line& line)
{
    m_next = std::min(line.end + 1, m_size);
    ++m_currentLine;
}

[[gnu::always_inline]] inline int QVMLParser::lineDepth(const Line& line, bool inBlock) const
{
    const int depth = static_cast<int>(line.blanks / 2);
    // Deeper block lines are text: whatever follows their indentation is kept.
    if (inBlock && depth > m_currentDepth) return depth;
    if (line.blanks % 2 != 0 || (line.start + line.blanks < line.end && m_text[line.start + line.blanks] == '\t'))
        failIndentation(line);
    return depth;
}

void QVMLParser::parse()
{
    while (hasMoreLines()) {
        const Line line = nextLine<true>();
        take(line);
        const int depth = lineDepth(line, false);
        // each end trimmed once: the line's here, the tag's end and the value's start by parseNode
        const std::size_t first = skipSpace(m_text, line.start + line.blanks, line.end, m_whiteSpace);
        const std::size_t last = dropSpace(m_text, first, line.end, m_whiteSpace);
        if (first == last || (last - first >= 2 && m_text[first] == '/' && m_text[first + 1] == '/')) continue;
        // A first node line one step deep has no previous node to hang from.
        if (depth > m_currentDepth + 1 || (depth == m_currentDepth + 1 && m_previous == NoNode))
            fail("invalid indentation depth, are you indenting correctly?", m_currentLine);
        if (depth == m_currentDepth + 1) open();
        for (int up = depth; up < m_currentDepth; ++up)
            close();
        m_currentDepth = depth;
        parseNode(line, first, last);
    }
    while (m_current)
        close();
}

// [first, last): the line trimmed. A line with a colon is a keyed value, one starting with a dash
// a list item; each of the tag's end and the value's start is trimmed once.
[[gnu::always_inline]] inline void QVMLParser::parseNode(const Line& line, std::size_t first, std::size_t last)
{
    const int lineNumber = m_currentLine;
    // the first colon of the line, unless white space at its end
    const bool keyed = line.colon >= first && line.colon < last;
    std::size_t tagEnd = last;
    std::size_t valueStart = last;
    if (m_text[first] == '-') {
        tagEnd = first;
        valueStart = first + 1;
    } else if (keyed) {
        tagEnd = line.colon;
        valueStart = line.colon + 1;
    }
    tagEnd = dropSpace(m_text, first, tagEnd, m_whiteSpace);
    valueStart = skipSpace(m_text, valueStart, last, m_whiteSpace);
    // empty texts stand in the line too, where a record may take its place
    const std::string_view tag(m_text + first, tagEnd - first);
    std::string_view value(m_text + valueStart, last - valueStart);
    const char lead = value.empty() ? '\0' : value.front();
    const bool block = lead == '|' && isBlockIndicator(value);
    QVMLArena::Stored stored;
    if (block) value = readBlock(tag, value.back(), lineNumber, stored);

    const bool null = (block || lead == '~') && isNullValue(value);
    const bool list = !null && (block || lead == '[') && isInlineList(value);
    // the items first: the node's record may take the place of the line they are in
    if (list) parseInlineList(value.substr(1, value.size() - 2), lineNumber);
    const std::string_view kept = null || list ? std::string_view() : value;
    // a block's record has its text, which a null or a list does not keep
    if (block ? null || list : !m_arena->place(line.start, line.end, tag, kept, stored))
        stored = m_arena->add(lineNumber, tag, kept);
    QVMLEntry entry;
    entry.record = stored.record;
    entry.flags = (keyed ? uint32{QVMLEntry::Unique} : 0) | (null ? uint32{QVMLEntry::Null} : 0);
    if (list && !m_items.empty()) {
        // items are never null
        entry.children = QVMLEntry::List::create(*m_arena, m_items.data(), m_items.size());
        entry.flags |= QVMLEntry::HasChildren;
        m_items.clear();
    }
    m_previous = m_current->add(entry, stored.tag);
}

std::string_view QVMLParser::readBlock(std::string_view tag, char chomping, int lineNumber, QVMLArena::Stored& stored)
{
    // the text goes straight into the node's record
    constexpr std::size_t FirstRoom = 256;
    QVMLArena::OpenValue text = m_arena->beginValue(lineNumber, tag, FirstRoom);
    const std::size_t textStart = static_cast<std::size_t>(m_currentDepth + 1) * 2;
    while (hasMoreLines()) {
        const Line line = nextLine<false>();
        take(line);
        const char* from = m_text + line.start;
        std::size_t size = 0;
        if (lineDepth(line, true) > m_currentDepth) {
            from += textStart;
            size = line.end - line.start - textStart;
        } else if (skipSpace(m_text, line.start, line.end, m_whiteSpace) != line.end) {
            // read again as a node line, which has a use for its colon: the line loop then keeps
            // what it reads in registers, with no line saved from here to take instead
            m_next = line.start;
            --m_currentLine;
            break;
        }
        if (size + 1 > static_cast<std::size_t>(text.limit - text.end)) m_arena->growValue(text, size + 1);
        stdext::move_bytes(text.end, from, size);
        text.end += size;
        *text.end++ = '\n';
    }
    // "|" keeps one final line feed, "|-" none, "|+" all
    if (chomping != '+') {
        while (text.end != text.start && text.end[-1] == '\n')
            --text.end;
        if (chomping == '|') *text.end++ = '\n';
    }
    stored = m_arena->endValue(text);
    return {text.start, static_cast<std::size_t>(text.end - text.start)};
}

[[gnu::always_inline]] inline const char* QVMLParser::assembleItem(const char* first, const char* last,
                                                                   QVMLArena::OpenValue& value, int lineNumber)
{
    while (first != last && m_whiteSpace.contains(*first))
        ++first;
    bool quoted = false;
    for (;;) {
        // an item's text is never longer than what it is read from, an escape one character
        // shorter: this far no room has to be asked for
        const char* const stop = first + std::min(last - first, value.limit - value.end);
        char* out = value.end;
        for (; first < stop; ++first) {
            char c = *first;
            if (ItemSpecial[static_cast<uint8>(c)]) {
                if (c == ',') {
                    if (!quoted) break;
                } else if (c == '"') {
                    quoted = !quoted;
                    continue;
                } else {
                    if (++first == last) fail("cannot end with escape", lineNumber);
                    c = *first;
                    if (c == 'n')
                        c = '\n';
                    else if (c != '"' && c != ',' && c != '\\')
                        fail("unknown escape sequence", lineNumber);
                }
            }
            *out++ = c;
        }
        value.end = out;
        if (first == last || (*first == ',' && !quoted)) break;
        m_arena->growValue(value, static_cast<std::size_t>(last - first));
    }
    // white space is trimmed from the text it stands for: quoted, escaped, or before the comma
    while (value.end != value.start && m_whiteSpace.contains(value.end[-1]))
        --value.end;
    const char* text = value.start;
    while (text != value.end && m_whiteSpace.contains(*text))
        ++text;
    if (text != value.start) {
        std::memmove(value.start, text, static_cast<std::size_t>(value.end - text));
        value.end -= text - value.start;
    }
    return first;
}

// Commas part the items, double quotes switch that off and are left out, a backslash takes the
// next character; each item is trimmed afterwards. Each item is read once, straight into its
// record.
void QVMLParser::parseInlineList(std::string_view items, int lineNumber)
{
    if (items.empty()) return;
    const char* at = items.data();
    const char* const last = at + items.size();
    for (;;) {
        // most lists are short: room for the rest of one at once, else grown as needed
        constexpr std::ptrdiff_t FirstRoom = 256;
        QVMLArena::OpenValue value =
            m_arena->beginValue(QVMLArena::NoSource, {}, static_cast<std::size_t>(std::min(last - at, FirstRoom)));
        at = assembleItem(at, last, value, lineNumber);
        m_items.emplace_back().record = m_arena->endValue(value).record;
        // a comma at the end leaves one more, empty item
        if (at == last) break;
        ++at;
    }
}

void QVMLParser::completeText()
{
    if (m_from == m_text) return;
    std::memcpy(m_text + m_next, m_from + m_next, m_size - m_next);
    m_from = m_text;
}

void QVMLParser::open()
{
    const auto depth = static_cast<std::size_t>(m_current - m_parents.data()) + 1;
    if (depth == m_parents.size()) m_parents.emplace_back(*this);
    m_current = &m_parents[depth];
    m_current->open(m_current[-1], m_previous);
}

void QVMLParser::close()
{
    OpenNode* const parent = m_current == m_parents.data() ? nullptr : m_current - 1;
    m_current->close(*m_arena, parent);
    m_current = parent;
}
