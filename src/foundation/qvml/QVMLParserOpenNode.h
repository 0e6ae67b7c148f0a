#pragma once

// The parser's own index of each open node's children; only the parser includes it.
#include "foundation/qvml/QVMLArena.h"
#include "foundation/qvml/QVMLEntry.h"
#include "foundation/qvml/QVMLNode.h"
#include "foundation/qvml/QVMLParser.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// A node whose children are being read. They stay here until it closes, with their tags, indexed
// by tag once they are many, so that the rule of adding a child finds the sibling it replaces at
// once instead of searching them all.
class QVMLParser::OpenNode
{
public:
    explicit OpenNode(QVMLParser& parser) : m_parser(&parser) {}

    // The document, whose children come here.
    void openRoot(QVMLNode& root)
    {
        m_root = &root;
        m_position = None;
    }
    // The child at position among those of parent. What it has already comes here too.
    [[gnu::always_inline]] void open(OpenNode& parent, uint32 position)
    {
        m_root = nullptr;
        m_position = position;
        QVMLEntry& entry = parent.m_children[position];
        // most nodes open with nothing in them
        if (entry.has(QVMLEntry::Made) || entry.children) take(entry);
    }

    // What QVMLNode::addChild does; the child's position among the children. A tag's children are
    // either some that are not unique, chained from the first, or one unique child, so the first
    // of a tag is the one a new child replaces. The tag stays valid as long as the child's record.
    [[gnu::always_inline]] uint32 add(const QVMLEntry& child, std::string_view tag)
    {
        const uint32 position = m_count;
        const Key key = keyOf(tag);
        uint32 next = None;
        if (!tag.empty()) {
            const uint32 first = firstOf(key, position);
            if (first != None && (isUnique(m_children[first]) || child.has(QVMLEntry::Unique))) {
                replace(first, child, key);
                return first;
            }
            // the others of a tag are only ever removed together: their order in the chain does
            // not matter
            if (first != None) {
                // most nodes never repeat a tag that is not unique: they keep no chains
                if (m_nextOfTag.empty()) m_nextOfTag.assign(m_count, None);
                next = std::exchange(m_nextOfTag[first], position);
            }
        }
        if (position == m_room) grow();
        m_children[position] = child;
        m_keys[position] = key;
        m_count = position + 1;
        m_seen |= seenBit(key);
        if (!m_nextOfTag.empty()) m_nextOfTag.push_back(next);
        // a node once indexed has more children until it closes
        if (m_count == IndexedFrom) index();
        return position;
    }

    // The children go to the node's entry in exactly as much room of the arena, or to the node
    // where there is one (the document, or one a merge made); parent: where its entry is, none for
    // the document. What is left here serves the next node.
    void close(QVMLArena& arena, OpenNode* parent)
    {
        // the index goes first: the room below comes on top of what is left; the document's is
        // the last, which keeps nothing
        m_index.clear(parent != nullptr);
        m_nextOfTag.clear();
        if (m_removed) {
            const std::span<QVMLEntry> all = children();
            m_count = static_cast<uint32>(
                std::remove_if(all.begin(), all.end(),
                               [](const QVMLEntry& child) { return child.has(QVMLEntry::Removed); }) -
                all.begin());
        }
        const std::span<const QVMLEntry> kept = children();
        QVMLEntry* const entry = parent ? &parent->m_children[m_position] : nullptr;
        const bool made = !m_made.empty() && std::any_of(kept.begin(), kept.end(), [](const QVMLEntry& child) {
            return child.has(QVMLEntry::Made);
        });
        if (entry && !made && !entry->has(QVMLEntry::Made)) {
            entry->children = kept.empty() ? nullptr : QVMLEntry::List::create(arena, kept.data(), kept.size());
            const bool any =
                std::any_of(kept.begin(), kept.end(), [](const QVMLEntry& child) { return !isNull(child); });
            entry->flags = any ? entry->flags | QVMLEntry::HasChildren : entry->flags & ~QVMLEntry::HasChildren;
        } else {
            if (entry && !entry->has(QVMLEntry::Made)) {
                // the children it had are here now
                entry->children = nullptr;
                parent->make(*entry, arena);
            }
            QVMLNode& node = entry ? *entry->node : *m_root;
            node.nodes().assign_made(
                kept.size(), [&](std::size_t index) { return QVMLNode::fromEntry(arena, kept[index]); },
                roomFor(node, arena, kept.size()));
        }
        m_count = 0;
        m_made.clear();
        m_seen = 0;
        m_indexed = false;
        m_removed = false;
    }

private:
    // A tag, and its size and hash in one word, which tell most tags apart without reading them.
    struct Key {
        const char* data = nullptr;
        uint64 id = 0;

        uint32 hash() const { return static_cast<uint32>(id); }
        bool operator==(const Key& other) const
        {
            return id == other.id && std::memcmp(data, other.data, id >> 32) == 0;
        }
    };

    // Eight bytes a step, the last ones overlapping; a short tag is read in two overlapping words
    // or its first, middle and last bytes. Tags are short, and most are looked up once.
    static Key keyOf(std::string_view tag)
    {
        constexpr uint64 Multiplier = 0x9E3779B97F4A7C15ull;
        const char* data = tag.data();
        const std::size_t size = tag.size();
        uint64 hash = size * Multiplier;
        // both halves of the full product, so that every byte reaches every bit
        const auto mix = [&](uint64 word) {
            const unsigned __int128 product = static_cast<unsigned __int128>(hash ^ word) * Multiplier;
            hash = static_cast<uint64>(product) ^ static_cast<uint64>(product >> 64);
        };
        const auto load = [](const char* at, auto word) {
            std::memcpy(&word, at, sizeof(word));
            return static_cast<uint64>(word);
        };
        if (size > 16) {
            for (std::size_t at = 0; at + 8 < size; at += 8)
                mix(load(data + at, uint64{}));
            mix(load(data + size - 8, uint64{}));
        } else if (size >= 8) {
            // the first and last eight bytes, turned apart so that neither cancels the other
            mix(load(data, uint64{}) ^ std::rotl(load(data + size - 8, uint64{}), 32));
        } else if (size >= 4) {
            mix(load(data, uint32{}) << 32 | load(data + size - 4, uint32{}));
        } else if (size > 0) {
            mix(uint64{static_cast<uint8>(data[0])} << 16 | uint64{static_cast<uint8>(data[size / 2])} << 8 |
                static_cast<uint8>(data[size - 1]));
        }
        // the low half of the high product, and so of the word, depends on every bit of the text
        return {data, uint64{size} << 32 | static_cast<uint32>(hash)};
    }

    // For each tag among the children, the position of the first child with it. Open addressing,
    // up to seven eighths full, in two arrays: a byte a slot (empty, or seven bits of the tag's
    // hash), which is all a probe reads, and the positions, read only where those bits match.
    // Growing hashes the tags of the firsts again. So the table of many siblings stays small, for
    // the cache and for the heap a parse holds, and its probes are short runs of bytes.
    class TagIndex
    {
    public:
        static constexpr uint32 None = 0xFFFFFFFF;

        // The first child with the tag; where there is none, the child at position, which comes
        // next, is the first, and None. keyAt(position): the key of the child at that position, of
        // id 0 for none.
        template <typename KeyAt> uint32 find(const Key& key, uint32 position, KeyAt keyAt)
        {
            if ((m_count + 1) * 8 > m_control.size() * 7) grow(position, keyAt);
            return probe(key, position, keyAt);
        }

        // keep: a small table stays, so that the next node of many children finds it ready
        // instead of growing it again.
        void clear(bool keep)
        {
            // only nodes of many children use it, and every find leaves a tag in it
            if (m_count == 0) return;
            m_count = 0;
            if (!keep || m_control.size() > KeptTable) {
                m_control = std::vector<uint8>();
                m_firsts = std::vector<uint32>();
            } else {
                std::fill(m_control.begin(), m_control.end(), Empty);
            }
        }

    private:
        static constexpr uint8 Empty = 0x80;
        static constexpr std::size_t KeptTable = 256;

        // the top seven bits, which the slot's position does not use in any table of this size
        static uint8 hashBits(uint32 hash) { return static_cast<uint8>(hash >> 25); }

        // find() in a table with room
        template <typename KeyAt> uint32 probe(const Key& key, uint32 position, KeyAt keyAt)
        {
            const uint32 hash = key.hash();
            const uint8 bits = hashBits(hash);
            const std::size_t mask = m_control.size() - 1;
            for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
                const uint8 control = m_control[index];
                if (control == Empty) {
                    m_control[index] = bits;
                    m_firsts[index] = position;
                    ++m_count;
                    return None;
                }
                if (control == bits && keyAt(m_firsts[index]) == key) return m_firsts[index];
            }
        }

        // The count children before the next in the order they came, so that the first of each tag
        // is again the one indexed.
        template <typename KeyAt> void grow(uint32 count, KeyAt keyAt)
        {
            const std::size_t size = std::max<std::size_t>(16, m_control.size() * 2);
            m_control.assign(size, Empty);
            m_firsts.assign(size, 0);
            m_count = 0;
            for (uint32 position = 0; position < count; ++position) {
                const Key key = keyAt(position);
                if (key.id != 0) probe(key, position, keyAt);
            }
        }

        std::vector<uint8> m_control;
        std::vector<uint32> m_firsts;
        std::size_t m_count = 0;
    };

    static constexpr uint32 None = TagIndex::None;
    // Most nodes have a few children, which are searched faster one by one than through an index.
    static constexpr std::size_t IndexedFrom = 16;

    static uint64 seenBit(const Key& key) { return uint64{1} << (key.hash() & 63); }

    // the key of a child, of id 0 for a removed one or one without a tag
    Key keyAt(uint32 position) const { return m_children[position].has(QVMLEntry::Removed) ? Key() : m_keys[position]; }

    // The first child with the tag, or None; once indexed, the child at position, which comes next,
    // is the first then.
    [[gnu::always_inline]] uint32 firstOf(Key key, uint32 position)
    {
        if (m_indexed) return indexedFirstOf(key, position);
        // Siblings mostly have tags of their own: those are told apart by a bit of their hash.
        if ((m_seen & seenBit(key)) == 0) return None;
        // a removed child comes after the first of its tag, which is never removed
        for (uint32 i = 0; i < m_count; ++i) {
            if (m_keys[i] == key) return i;
        }
        return None;
    }

    // The key goes by value, in registers, to the calls out of the line loop: one in memory would
    // be read back whole just after being written in halves.
    [[gnu::noinline]] uint32 indexedFirstOf(Key key, uint32 position)
    {
        return m_index.find(key, position, [this](uint32 at) { return keyAt(at); });
    }

    // The index of the children so far, as adding them one by one would have made it.
    void index()
    {
        m_indexed = true;
        for (uint32 position = 0; position < m_count; ++position) {
            const Key key = keyAt(position);
            if (key.id != 0) m_index.find(key, position, [this](uint32 at) { return keyAt(at); });
        }
    }

    std::span<QVMLEntry> children() { return {m_children.get(), m_count}; }

    // Room for children or keys, aggregates that come to be as they are written, so that growing
    // writes nothing but what it copies.
    struct Release {
        void operator()(void* room) const { ::operator delete(room); }
    };
    template <typename T> using Room = std::unique_ptr<T[], Release>;
    template <typename T> static Room<T> moved(const Room<T>& from, uint32 count, std::size_t room)
    {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        Room<T> to(static_cast<T*>(::operator new(room * sizeof(T))));
        std::copy_n(from.get(), count, to.get());
        return to;
    }

    // Twice the room, as a vector grows.
    [[gnu::noinline]] void grow()
    {
        const std::size_t room = std::max<std::size_t>(1, m_room * 2);
        m_children = moved(m_children, m_count, room);
        m_keys = moved(m_keys, m_count, room);
        m_room = room;
    }

    // Nodes of the arena keep their children in it too.
    static void* roomFor(const QVMLNode& node, QVMLArena& arena, std::size_t count)
    {
        if (count == 0 || !node.inArena() || node.m_arena.get() != &arena) return nullptr;
        return arena.allocate(QVMLNode::Children::room_size(count));
    }

    // A Made entry's flags are its node's.
    static bool isUnique(const QVMLEntry& entry)
    {
        return entry.has(QVMLEntry::Made) ? entry.node->isUnique() : entry.has(QVMLEntry::Unique);
    }
    static bool isNull(const QVMLEntry& entry)
    {
        return entry.has(QVMLEntry::Made) ? entry.node->isNull() : entry.has(QVMLEntry::Null);
    }
    static bool hasChildren(const QVMLEntry& entry)
    {
        return entry.has(QVMLEntry::Made) ? entry.node->hasChildren() : entry.has(QVMLEntry::HasChildren);
    }

    // What the entry of a node that opens has already: the children of the node a merge made, or
    // an inline list's items.
    [[gnu::noinline]] void take(QVMLEntry& entry)
    {
        if (entry.has(QVMLEntry::Made)) {
            for (QVMLNodePtr& child : entry.node->nodes()) {
                QVMLEntry made;
                made.flags = QVMLEntry::Made;
                made.node = child.get();
                add(made, child->tagView());
                m_made.push_back(std::move(child));
            }
            entry.node->clear();
        } else if (entry.children) {
            for (const QVMLEntry& child : *entry.children)
                add(child, m_parser->m_arena->texts(child.record).first);
        }
    }

    // The node of a child's entry, made now and held here.
    QVMLNode& make(QVMLEntry& entry, QVMLArena& arena)
    {
        QVMLNodePtr node = QVMLNode::fromEntry(arena, entry);
        entry.flags = QVMLEntry::Made;
        entry.node = node.get();
        m_made.push_back(std::move(node));
        return *entry.node;
    }

    [[gnu::noinline]] void replace(uint32 first, QVMLEntry child, Key key)
    {
        QVMLEntry& old = m_children[first];
        child.flags |= QVMLEntry::Unique;
        // Only where both have children does the new one take the old one's over: both become
        // nodes then. Nothing outside the parse holds either yet, so a repeated key merges in the
        // time of its own lines.
        if (hasChildren(old) && hasChildren(child)) {
            // taking over may ask for lines, which counts those of the whole text
            m_parser->completeText();
            QVMLArena& arena = *m_parser->m_arena;
            const QVMLNodePtr oldNode = QVMLNode::fromEntry(arena, old);
            make(child, arena).takeOverUnshared(*oldNode);
        }
        old = child;
        m_keys[first] = key;
        if (m_nextOfTag.empty()) return;
        for (uint32 next = std::exchange(m_nextOfTag[first], None); next != None; next = m_nextOfTag[next]) {
            m_children[next].flags |= QVMLEntry::Removed;
            m_removed = true;
        }
    }

    QVMLParser* m_parser;
    // the document while it is the node open here
    QVMLNode* m_root = nullptr;
    // where the node's entry stands among its parent's children
    uint32 m_position = None;
    // Removed children stay until the node closes. The room of both arrays, which only grows,
    // is checked once for both.
    Room<QVMLEntry> m_children;
    // the tag of each child
    Room<Key> m_keys;
    uint32 m_count = 0;
    std::size_t m_room = 0;
    // the nodes that Made children stand for
    std::vector<QVMLNodePtr> m_made;
    // a bit for each of those keys
    uint64 m_seen = 0;
    // for each child, the position of the next one with its tag
    std::vector<uint32> m_nextOfTag;
    TagIndex m_index;
    bool m_indexed = false;
    bool m_removed = false;
};
