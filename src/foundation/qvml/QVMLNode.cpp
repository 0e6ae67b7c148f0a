/*
 * Keeps a node's texts as a record in a counted arena and its children in one of two forms:
 * entries that a parse left in the arena, or a list of made nodes. The Lazy flag tells which form
 * is alive, and makeChildren() turns the first into the second. Nodes stand on the heap or, with
 * InArena, in the arena's own memory, which decides how they are deleted and where new texts go.
 * Cloning, copying and merging add children through addChild(), so its rule for equal tags holds
 * there too.
 */
#include "foundation/qvml/QVMLNode.h"

#include "foundation/Color.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "foundation/qvml/QVMLEmitter.h"
#include "foundation/qvml/QVMLException.h"
#include "foundation/qvml/QVMLParser.h"
#include "foundation/stdext/cast.h"
#include "foundation/stdext/format.h"

#include <algorithm>

// What a parse budgets for each node beside its texts: the heap a document holds stays within a few
// times its text.
static_assert(sizeof(void*) != 8 || sizeof(QVMLNode) <= 32);

// The child list and the entry pointer share one place, so the list is destroyed by hand, and only
// while it is the one alive.
QVMLNode::~QVMLNode()
{
    // entries are the arena's
    if (!m_arena.flag(Lazy)) m_children.~Children();
}

void QVMLNode::operator delete(QVMLNode* node, std::destroying_delete_t)
{
    if (!node->inArena()) {
        node->~QVMLNode();
        ::operator delete(node);
        return;
    }
    // The arena holds this node's memory: it must outlive the destruction. A parse makes plain
    // nodes only, so the destructor is called without looking its type up.
    const QVMLArenaPtr arena = node->m_arena.take();
    // take() left the flags in place, so the destructor still sees Lazy, but no arena that it
    // would release a second time.
    node->QVMLNode::~QVMLNode();
    arena->releaseNode(node);
}

QVMLNodePtr QVMLNode::fromEntry(QVMLArena& arena, const QVMLEntry& entry)
{
    if (entry.has(QVMLEntry::Made)) return QVMLNodePtr(entry.node);
    QVMLNodePtr node(::new (arena.allocateNode(sizeof(QVMLNode))) QVMLNode);
    node->m_record = entry.record;
    // The bits go over as they are, so the node's Unique and Null must keep the entry's values;
    // the entry's other flags are masked out, as those bits mean something else here.
    node->m_arena.set(&arena, InArena | (entry.flags & (Unique | Null)));
    node->setEntries(entry.children);
    return node;
}

// The node must not be Lazy yet, since its list is destroyed to make room for the pointer. Without
// entries the empty list stays.
void QVMLNode::setEntries(const QVMLEntry::List* entries)
{
    if (!entries || entries->count == 0) return;
    m_children.~Children();
    m_entries = entries;
    m_arena.setFlag(Lazy, true);
}

// Only for a Lazy node. The entries lie in the arena, so building the list over the pointer to
// them leaves them intact.
void QVMLNode::makeChildren()
{
    const QVMLEntry::List& entries = *m_entries;
    QVMLArena& arena = *entries.arena;
    // a node of the arena keeps its children in it too
    void* room = inArena() && m_arena.get() == &arena ? arena.allocate(Children::room_size(entries.count)) : nullptr;
    Children made;
    made.assign_made(
        entries.count, [&](std::size_t index) { return fromEntry(arena, entries.begin()[index]); }, room);
    // the entries make way only once every child is made
    ::new (&m_children) Children(std::move(made));
    m_arena.setFlag(Lazy, false);
}

int QVMLNode::size() const
{
    return static_cast<int>(m_arena.flag(Lazy) ? m_entries->count : m_children.size());
}

void QVMLNode::clear()
{
    if (m_arena.flag(Lazy)) {
        ::new (&m_children) Children();
        m_arena.setFlag(Lazy, false);
    }
    m_children.clear();
}

QVMLNodePtr QVMLNode::create(const std::string& tag, bool unique)
{
    return make(tag, std::string_view(), unique);
}

QVMLNodePtr QVMLNode::create(const std::string& tag, const std::string& value)
{
    return make(tag, value, true);
}

QVMLNodePtr QVMLNode::make(std::string_view tag, std::string_view value, bool unique)
{
    QVMLNodePtr node(new QVMLNode);
    node->setTexts(tag, value, std::string_view());
    node->setUnique(unique);
    return node;
}

std::string QVMLNode::source() const
{
    if (!m_arena) return std::string();
    const int32 line = m_arena->line(m_record);
    if (line == QVMLArena::NoSource) return std::string();
    if (line == QVMLArena::RecordSource) return std::string(m_arena->sourceText(m_record));
    std::string text(m_arena->name());
    text += ':';
    text += std::to_string(line);
    return text;
}

// A node in the arena cannot change arenas, because this one holds its memory, so it gets a
// further record there. A heap node gets a small arena, or none when all three texts are empty.
void QVMLNode::setTexts(std::string_view tag, std::string_view value, std::string_view source)
{
    if (inArena()) {
        m_record = m_arena->addWithSource(tag, value, source);
    } else if (tag.empty() && value.empty() && source.empty()) {
        m_arena.reset(nullptr);
    } else {
        // the old arena, which the texts may be in, goes only once they are copied
        const QVMLArenaPtr arena = QVMLArena::create(0, QVMLArena::recordSize(tag, value, source));
        m_record = arena->addWithSource(tag, value, source);
        m_arena.reset(arena.get());
    }
}

void QVMLNode::copyTexts(const QVMLNode& other)
{
    if (inArena() && other.m_arena.get() != m_arena.get()) {
        setTexts(other.tagView(), other.valueView(), other.source());
        return;
    }
    // The record is shared, not copied, so even a small clone keeps the whole arena of a parsed
    // document alive.
    m_record = other.m_record;
    m_arena.reset(other.m_arena.get());
}

// Null children do not count here, though they do in size(): a node whose only child is null has
// size() 1 and no children.
bool QVMLNode::hasChildren() const
{
    return std::any_of(nodes().begin(), nodes().end(), [](const QVMLNodePtr& child) { return !child->isNull(); });
}

std::vector<QVMLNodePtr> QVMLNode::children() const
{
    std::vector<QVMLNodePtr> result;
    for (const QVMLNodePtr& child : nodes()) {
        if (!child->isNull()) result.push_back(child);
    }
    return result;
}

QVMLNodePtr QVMLNode::get(const std::string& childTag) const
{
    for (const QVMLNodePtr& child : nodes()) {
        if (child->tagView() == childTag && !child->isNull()) return child;
    }
    return nullptr;
}

QVMLNodePtr QVMLNode::at(const std::string& childTag) const
{
    QVMLNodePtr child = get(childTag);
    if (!child) throw QVMLException(*this, stdext::format("child node with tag '%s' not found", childTag));
    return child;
}

QVMLNodePtr QVMLNode::getIndex(int index) const
{
    if (index < 0 || index >= size()) return nullptr;
    return nodes()[static_cast<std::size_t>(index)];
}

QVMLNodePtr QVMLNode::atIndex(int index) const
{
    QVMLNodePtr child = getIndex(index);
    if (!child) throw QVMLException(*this, stdext::format("child node with index '%d' not found", index));
    return child;
}

// A later keyed node overrides an earlier one of the same tag in its place; when both have
// children, the old ones stay with the new ones merged over them.
void QVMLNode::addChild(const QVMLNodePtr& newChild)
{
    if (newChild->hasTag()) {
        const std::string_view tag = newChild->tagView();
        Children& children = nodes();
        // One unique node of the pair is enough for a match; two nodes of the same tag that are
        // both not unique stay side by side.
        auto old = std::find_if(children.begin(), children.end(), [&](const QVMLNodePtr& child) {
            return child->tagView() == tag && (child->isUnique() || newChild->isUnique());
        });
        if (old != children.end()) {
            // The old node may only be held by this list: keep it alive through the replacement.
            QVMLNodePtr oldChild = *old;
            newChild->takeOver(oldChild);
            replaceChild(oldChild, newChild);
            // Further nodes of the tag go too: [a, b, a] with a unique a added becomes [a, b]. The
            // tag is read afresh, since takeOver() may have replaced the texts that the view above
            // points to.
            const auto others = std::remove_if(children.begin(), children.end(), [&](const QVMLNodePtr& child) {
                return child != newChild && child->tagView() == newChild->tagView();
            });
            children.erase(others, children.end());
            return;
        }
    }
    nodes().push_back(newChild);
}

// Unless both have children, the new node keeps its own value and children. Otherwise an old a: 1
// holding x and a new a: 2 holding y leave this node with value 1 and children x and y, as merge()
// keeps the old value.
void QVMLNode::takeOver(const QVMLNodePtr& old)
{
    setUnique();
    if (old->hasChildren() && hasChildren()) {
        QVMLNodePtr merged = old->clone();
        merged->merge(this->self_static_cast<QVMLNode>());
        copy(merged);
    }
}

// Reaches the result of takeOver() without clones by stripping old of its children, so old must be
// a node that nothing else uses.
void QVMLNode::takeOverUnshared(QVMLNode& old)
{
    setUnique();
    if (!old.hasChildren() || !hasChildren()) return;
    // what merging into a copy of old and copying that back leaves: old's value and flags, this
    // node's tag and source, old's children with this node's added over them
    Children own = std::exchange(nodes(), std::move(old.nodes()));
    for (const QVMLNodePtr& child : own)
        addChild(child);
    const int32 line = m_arena ? m_arena->line(m_record) : QVMLArena::NoSource;
    // A line number fits in the record itself and source() builds its text from it; other sources
    // are stored as text.
    if (inArena() && line > 0)
        m_record = m_arena->add(line, tagView(), old.valueView()).record;
    else
        setTexts(tagView(), old.valueView(), source());
    setUnique(old.isUnique());
    setNull(old.isNull());
}

bool QVMLNode::removeChild(const QVMLNodePtr& child)
{
    Children& children = nodes();
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end()) return false;
    children.erase(it);
    return true;
}

bool QVMLNode::replaceChild(const QVMLNodePtr& oldChild, const QVMLNodePtr& newChild)
{
    Children& children = nodes();
    auto it = std::find(children.begin(), children.end(), oldChild);
    if (it == children.end()) return false;
    *it = newChild;
    return true;
}

QVMLNodePtr QVMLNode::clone() const
{
    QVMLNodePtr node(new QVMLNode);
    node->copyTexts(*this);
    // Flags go over one by one: InArena and Lazy must not follow, as the clone stands on the heap
    // with a list of its own.
    node->setUnique(isUnique());
    node->setNull(isNull());
    for (const QVMLNodePtr& child : nodes())
        node->addChild(child->clone());
    return node;
}

void QVMLNode::copy(const QVMLNodePtr& other)
{
    // Taken before clearing, so copying a node onto itself keeps its children.
    const std::vector<QVMLNodePtr> otherChildren(other->nodes().begin(), other->nodes().end());
    // Texts and flags are read before clear(), which may drop the last reference to other if it is
    // a child of this node.
    copyTexts(*other);
    setUnique(other->isUnique());
    setNull(other->isNull());
    clear();
    for (const QVMLNodePtr& child : otherChildren)
        addChild(child->clone());
}

void QVMLNode::merge(const QVMLNodePtr& other)
{
    const std::vector<QVMLNodePtr> otherChildren(other->nodes().begin(), other->nodes().end());
    for (const QVMLNodePtr& child : otherChildren)
        addChild(child->clone());
    setTexts(other->tagView(), valueView(), other->source());
}

std::string QVMLNode::emit() const
{
    return QVMLEmitter::emitNode(*this, 0);
}

template <typename T> T QVMLNode::valueAs() const
{
    T result{};
    const std::string text = value();
    if (!stdext::try_cast(text, result))
        throw QVMLException(
            *this, stdext::format("failed to cast node value '%s' to type '%s'", text, stdext::type_name<T>()));
    return result;
}

template <> std::string QVMLNode::valueAs<std::string>() const
{
    std::string unquoted;
    const std::string_view text = QVMLParser::unquote(valueView(), unquoted);
    // The view lies either in the node's value or in the buffer; in the second case the buffer is
    // returned as it is, without another copy.
    if (text.data() == unquoted.data()) return unquoted;
    return std::string(text);
}

// The template's body is known only here, so a further type that other files ask for needs its own
// line in this list.
template bool QVMLNode::valueAs<bool>() const;
template int QVMLNode::valueAs<int>() const;
template float QVMLNode::valueAs<float>() const;
template Color QVMLNode::valueAs<Color>() const;
template Rect QVMLNode::valueAs<Rect>() const;
template Size QVMLNode::valueAs<Size>() const;
template Point QVMLNode::valueAs<Point>() const;
template PointF QVMLNode::valueAs<PointF>() const;
