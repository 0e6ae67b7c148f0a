#include "foundation/qvml/QVMLParser.h"

#include "foundation/qvml/QVMLDocument.h"
#include "foundation/qvml/QVMLException.h"

#include <algorithm>
#include <cstring>
#include <istream>

namespace
{

// For each tag among an open node's children, the position of the first child with it. Open
// addressing, up to seven eighths full, in two arrays: a byte a slot (empty, or seven bits of the
// tag's hash), which is all a probe reads, and the positions, read only where those bits match.
// Nothing is kept for each child: growing hashes the tags of the firsts again. So the table of
// many siblings stays small, for the cache and for the heap a parse holds, and its probes are
// short runs of bytes.
class TagIndex
{
public:
    static constexpr uint32 None = 0xFFFFFFFF;

    // Where a tag stands, or would.
    struct Slot {
        std::size_t index;
        uint32 hash;
    };

    // tagAt(position): the tag of the child at that position, empty for none. The slot stays valid
    // until the next insert.
    template <typename TagAt> Slot find(std::string_view tag, TagAt tagAt)
    {
        if ((m_count + 1) * 8 > m_control.size() * 7) grow(tagAt);
        const uint32 hash = hashOf(tag);
        const uint8 bits = hashBits(hash);
        const std::size_t mask = m_control.size() - 1;
        for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
            const uint8 control = m_control[index];
            if (control == Empty) return {index, hash};
            const uint32 first = m_firsts[index];
            if (control == bits && tagAt(first) == tag) return {index, hash};
        }
    }

    uint32 first(const Slot& slot) const { return m_control[slot.index] == Empty ? None : m_firsts[slot.index]; }

    // Every child comes here in order, with the slot of its tag when it has one; a child that
    // replaces another comes by neither.
    void append(const Slot* slot)
    {
        const auto position = static_cast<uint32>(m_positions++);
        if (!slot || m_control[slot->index] != Empty) return;
        m_control[slot->index] = hashBits(slot->hash);
        m_firsts[slot->index] = position;
        ++m_count;
    }

    void clear()
    {
        m_count = 0;
        m_positions = 0;
        // a large table is not cleared again for every small node that follows
        if (m_control.size() > SmallTable) {
            m_control = std::vector<uint8>();
            m_firsts = std::vector<uint32>();
        } else {
            std::fill(m_control.begin(), m_control.end(), Empty);
        }
    }

private:
    static constexpr uint8 Empty = 0x80;
    static constexpr std::size_t SmallTable = 64;

    // FNV-1a: tags are short, and most are looked up once
    static uint32 hashOf(std::string_view text)
    {
        uint32 hash = 2166136261u;
        for (const char c : text)
            hash = (hash ^ static_cast<uint8>(c)) * 16777619u;
        return hash;
    }

    // the top seven bits, which the slot's position does not use in any table of this size
    static uint8 hashBits(uint32 hash) { return static_cast<uint8>(hash >> 25); }

    // Children in the order they came, so that their nodes are read one after the other and the
    // first of each tag is again the one indexed.
    template <typename TagAt> void grow(TagAt tagAt)
    {
        const std::size_t size = std::max<std::size_t>(16, m_control.size() * 2);
        m_control.assign(size, Empty);
        m_firsts.assign(size, 0);
        m_count = 0;
        const std::size_t mask = size - 1;
        for (uint32 position = 0; position < m_positions; ++position) {
            const std::string_view tag = tagAt(position);
            if (tag.empty()) continue;
            const uint32 hash = hashOf(tag);
            for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
                if (m_control[index] == Empty) {
                    m_control[index] = hashBits(hash);
                    m_firsts[index] = position;
                    ++m_count;
                    break;
                }
                if (m_control[index] == hashBits(hash) && tagAt(m_firsts[index]) == tag) break;
            }
        }
    }

    std::vector<uint8> m_control;
    std::vector<uint32> m_firsts;
    std::size_t m_count = 0;
    // the children that came so far
    std::size_t m_positions = 0;
};

std::string_view trimFront(std::string_view text, const stdext::white_space& space)
{
    std::size_t first = 0;
    while (first < text.size() && space.contains(text[first]))
        ++first;
    return text.substr(first);
}

std::string_view trimBack(std::string_view text, const stdext::white_space& space)
{
    std::size_t size = text.size();
    while (size > 0 && space.contains(text[size - 1]))
        --size;
    return text.substr(0, size);
}

std::size_t indentation(std::string_view line)
{
    std::size_t blanks = 0;
    while (blanks < line.size() && line[blanks] == ' ')
        ++blanks;
    return blanks;
}

} // namespace

// A node whose children are being read. They stay here until it closes, indexed by tag, so that
// the rule of adding a child finds the sibling it replaces at once instead of searching them all.
class QVMLParser::OpenNode
{
public:
    // The node's children come here; one merged over an earlier node already has some.
    void open(const QVMLNodePtr& node)
    {
        m_node = node;
        for (QVMLNodePtr& child : node->m_children) {
            const std::string_view tag = child->tagView();
            add(std::move(child), tag);
        }
        node->m_children.clear();
    }

    // What QVMLNode::addChild does. A tag's children are either some that are not unique, chained
    // from the first, or one unique child, so the first of a tag is the one a new child replaces.
    void add(QVMLNodePtr child, std::string_view tag)
    {
        const auto position = static_cast<uint32>(m_children.size());
        uint32 next = None;
        TagIndex::Slot slot{};
        if (!tag.empty()) {
            const uint32 first = firstOf(tag, slot);
            if (first != None && (m_children[first]->isUnique() || child->isUnique())) {
                replace(first, child);
                return;
            }
            // the others of a tag are only ever removed together: their order in the chain does
            // not matter
            if (first != None) {
                // most nodes never repeat a tag that is not unique: they keep no chains
                if (m_nextOfTag.empty()) m_nextOfTag.assign(m_children.size(), None);
                next = std::exchange(m_nextOfTag[first], position);
            }
        }
        if (m_indexed)
            m_tags.append(tag.empty() ? nullptr : &slot);
        else
            m_fewTags.push_back(tag);
        m_children.push_back(std::move(child));
        if (!m_nextOfTag.empty()) m_nextOfTag.push_back(next);
        if (!m_indexed && m_children.size() == IndexedFrom) index();
    }

    // The children go to the node in exactly as much room of the arena, which the node is in too;
    // what is left here serves the next node.
    void close(QVMLArena& arena)
    {
        // the index goes first: the room below comes on top of what is left
        m_tags.clear();
        m_nextOfTag.clear();
        if (m_removed) std::erase(m_children, nullptr);
        m_node->m_children.assign_moved(m_children.begin(), m_children.end(), roomFor(arena, m_children.size()));
        m_node = nullptr;
        m_children.clear();
        m_fewTags.clear();
        m_indexed = false;
        m_removed = false;
    }

private:
    static constexpr uint32 None = TagIndex::None;
    // Most nodes have a few children, which are searched faster one by one than through an index.
    static constexpr std::size_t IndexedFrom = 16;

    std::string_view tagAt(uint32 position) const
    {
        const QVMLNodePtr& child = m_children[position];
        return child ? child->tagView() : std::string_view();
    }

    // The first child with the tag, or None; slot: where the index has it, once there is one.
    uint32 firstOf(std::string_view tag, TagIndex::Slot& slot)
    {
        if (m_indexed) {
            slot = m_tags.find(tag, [this](uint32 at) { return tagAt(at); });
            return m_tags.first(slot);
        }
        // a removed child comes after the first of its tag, which is never removed
        for (uint32 i = 0; i < m_fewTags.size(); ++i) {
            if (m_fewTags[i] == tag) return i;
        }
        return None;
    }

    // The index of the children so far, as adding them one by one would have made it.
    void index()
    {
        m_indexed = true;
        m_fewTags.clear();
        for (const QVMLNodePtr& child : m_children) {
            const std::string_view tag = child ? child->tagView() : std::string_view();
            TagIndex::Slot slot{};
            if (!tag.empty()) slot = m_tags.find(tag, [this](uint32 at) { return tagAt(at); });
            m_tags.append(tag.empty() ? nullptr : &slot);
        }
    }

    // Nodes of the arena keep their children in it too.
    void* roomFor(QVMLArena& arena, std::size_t count) const
    {
        using Children = decltype(QVMLNode::m_children);
        if (count == 0 || !m_node->m_inArena || m_node->m_arena.get() != &arena) return nullptr;
        return arena.allocate(Children::room_size(count));
    }

    void replace(uint32 first, const QVMLNodePtr& child)
    {
        // The old node may only be held here: it stays alive until it has been taken over. Nothing
        // outside the parse holds it yet, so a repeated key merges in the time of its own lines.
        const QVMLNodePtr old = m_children[first];
        child->takeOverUnshared(*old);
        m_children[first] = child;
        if (m_nextOfTag.empty()) return;
        for (uint32 next = std::exchange(m_nextOfTag[first], None); next != None; next = m_nextOfTag[next]) {
            m_children[next] = nullptr;
            m_removed = true;
        }
    }

    QVMLNodePtr m_node;
    // removed children are null until the node closes
    std::vector<QVMLNodePtr> m_children;
    // for each child, the position of the next one with its tag
    std::vector<uint32> m_nextOfTag;
    TagIndex m_tags;
    // the tags of the children, while they are few enough to be searched one by one
    std::vector<std::string_view> m_fewTags;
    bool m_indexed = false;
    bool m_removed = false;
};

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

QVMLParser::QVMLParser(const QVMLDocumentPtr& document, std::istream& input)
    : m_document(document), m_arena(QVMLArena::create(document->source())), m_input(input)
{
    open(document);
}

QVMLParser::~QVMLParser() = default;

void QVMLParser::parse()
{
    if (!m_input.good()) throw QVMLException(m_document.get(), "cannot read from input stream", -1);
    while (hasMoreLines())
        parseLine(readLine());
    // the stream ends as reading it line by line leaves it
    m_input.peek();
    while (m_openCount > 0)
        close();
}

// A final line feed ends the last line; it does not start an empty one.
bool QVMLParser::hasMoreLines()
{
    if (m_hasPendingLine || m_inputNext < m_inputEnd) return true;
    if (!m_inputEnded) fillInput();
    return m_inputNext < m_inputEnd;
}

std::string_view QVMLParser::readLine()
{
    ++m_currentLine;
    if (!m_hasPendingLine) return readInputLine();
    m_hasPendingLine = false;
    return m_pendingLine;
}

std::string_view QVMLParser::readInputLine()
{
    for (;;) {
        const char* start = m_inputBuffer.data() + m_inputNext;
        const std::size_t available = m_inputEnd - m_inputNext;
        if (const void* feed = std::memchr(start, '\n', available)) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(feed) - start);
            m_inputNext += length + 1;
            return {start, length};
        }
        if (m_inputEnded) {
            m_inputNext = m_inputEnd;
            return {start, available};
        }
        fillInput();
    }
}

void QVMLParser::fillInput()
{
    // small beside the heap a parse budgets for a document of a few pages
    constexpr std::size_t ReadSize = 16 * 1024;
    const std::size_t kept = m_inputEnd - m_inputNext;
    std::copy(m_inputBuffer.begin() + static_cast<std::ptrdiff_t>(m_inputNext),
              m_inputBuffer.begin() + static_cast<std::ptrdiff_t>(m_inputEnd), m_inputBuffer.begin());
    // a line longer than the buffer doubles it
    if (kept == m_inputBuffer.size()) m_inputBuffer.resize(std::max(ReadSize, kept * 2));
    m_inputNext = 0;
    const std::streamsize count =
        m_input.rdbuf()->sgetn(m_inputBuffer.data() + kept, static_cast<std::streamsize>(m_inputBuffer.size() - kept));
    m_inputEnd = kept + static_cast<std::size_t>(std::max<std::streamsize>(count, 0));
    m_bytesRead += m_inputEnd - kept;
    m_inputEnded = count <= 0;
}

int QVMLParser::lineDepth(std::string_view line, std::size_t blanks, bool inBlock)
{
    const int depth = static_cast<int>(blanks / 2);
    // Deeper block lines are text: whatever follows their indentation is kept.
    if (inBlock && depth > m_currentDepth) return depth;
    if (blanks < line.size() && line[blanks] == '\t')
        throw QVMLException(m_document.get(), "indentation with tabs are not allowed", m_currentLine);
    if (blanks % 2 != 0) throw QVMLException(m_document.get(), "must indent every 2 spaces", m_currentLine);
    return depth;
}

void QVMLParser::parseLine(std::string_view line)
{
    const std::size_t blanks = indentation(line);
    const int depth = lineDepth(line, blanks, false);
    // each end trimmed once: the line's here, the tag's end and the value's start by parseNode
    line = trimBack(trimFront(line.substr(blanks), m_whiteSpace), m_whiteSpace);
    if (line.empty() || line.starts_with("//")) return;
    // A first node line one step deep has no previous node to hang from.
    if (depth > m_currentDepth + 1 || (depth == m_currentDepth + 1 && !m_previousNode))
        throw QVMLException(m_document.get(), "invalid indentation depth, are you indenting correctly?", m_currentLine);
    if (depth == m_currentDepth + 1) open(m_previousNode);
    for (int up = depth; up < m_currentDepth; ++up)
        close();
    m_currentDepth = depth;
    parseNode(line);
}

void QVMLParser::parseNode(std::string_view line)
{
    const int lineNumber = m_currentLine;
    const std::size_t colon = line.find(':');
    std::string_view tag;
    std::string_view value;
    if (line.front() == '-') {
        value = line.substr(1);
    } else if (colon == std::string_view::npos) {
        tag = line;
    } else {
        tag = line.substr(0, colon);
        value = line.substr(colon + 1);
    }
    tag = trimBack(tag, m_whiteSpace);
    value = trimFront(value, m_whiteSpace);
    if (isBlockIndicator(value)) {
        m_blockTag.assign(tag);
        tag = m_blockTag;
        value = readBlock(value.back());
    }

    const bool null = isNullValue(value);
    const bool list = !null && isInlineList(value);
    QVMLNodePtr node = newNode(tag, null || list ? std::string_view() : value, lineNumber);
    node->m_unique = colon != std::string_view::npos;
    node->m_null = null;
    if (list) parseInlineList(*node, value.substr(1, value.size() - 2), lineNumber);

    // the tag as the arena keeps it: the line it came from is gone once the next is read
    m_parents[m_openCount - 1].add(node, node->tagView());
    m_previousNode = std::move(node);
}

std::string_view QVMLParser::readBlock(char chomping)
{
    m_blockText.clear();
    const std::size_t textStart = static_cast<std::size_t>(m_currentDepth + 1) * 2;
    while (hasMoreLines()) {
        const std::string_view line = readLine();
        if (lineDepth(line, indentation(line), true) > m_currentDepth) {
            m_blockText.append(line.substr(textStart));
        } else if (!m_whiteSpace.trim(line).empty()) {
            m_pendingLine.assign(line);
            m_hasPendingLine = true;
            --m_currentLine;
            break;
        }
        m_blockText += '\n';
    }
    // "|" keeps one final line feed, "|-" none, "|+" all
    if (chomping != '+') {
        while (!m_blockText.empty() && m_blockText.back() == '\n')
            m_blockText.pop_back();
        if (chomping == '|') m_blockText += '\n';
    }
    return m_blockText;
}

// Commas part the items, double quotes switch that off and are left out, a backslash takes the
// next character; each item is trimmed afterwards.
void QVMLParser::parseInlineList(QVMLNode& node, std::string_view items, int lineNumber)
{
    if (items.empty()) return;
    std::size_t pos = 0;
    for (;;) {
        m_item.clear();
        bool quoted = false;
        bool separated = false;
        for (; pos < items.size() && !separated; ++pos) {
            const char c = items[pos];
            if (c == '\\') {
                if (++pos == items.size()) throw QVMLException(m_document.get(), "cannot end with escape", lineNumber);
                const char escaped = items[pos];
                if (escaped == 'n')
                    m_item += '\n';
                else if (escaped == '"' || escaped == ',' || escaped == '\\')
                    m_item += escaped;
                else
                    throw QVMLException(m_document.get(), "unknown escape sequence", lineNumber);
            } else if (c == ',' && !quoted) {
                separated = true;
            } else if (c == '"') {
                quoted = !quoted;
            } else {
                m_item += c;
            }
        }
        m_items.push_back(newNode(std::string_view(), m_whiteSpace.trim(m_item), QVMLNode::NoSource));
        // a comma at the end leaves one more, empty item
        if (!separated) break;
    }
    node.m_children.assign_moved(m_items.begin(), m_items.end());
    m_items.clear();
}

QVMLNodePtr QVMLParser::newNode(std::string_view tag, std::string_view value, int32 line)
{
    QVMLNodePtr node(::new (m_arena->allocateNode(sizeof(QVMLNode))) QVMLNode);
    node->m_inArena = true;
    node->m_record = m_arena->add({tag, value});
    node->m_arena = m_arena;
    node->m_line = line;
    return node;
}

void QVMLParser::open(const QVMLNodePtr& node)
{
    if (m_openCount == m_parents.size()) m_parents.emplace_back();
    m_parents[m_openCount++].open(node);
}

void QVMLParser::close()
{
    m_parents[--m_openCount].close(*m_arena);
}
