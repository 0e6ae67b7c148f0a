#pragma once

#include "foundation/qvml/QVMLArena.h"
#include "foundation/qvml/QVMLEntry.h"
#include "foundation/stdext/shared_object.h"
#include "foundation/stdext/thin_vector.h"

#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class QVMLNode;
class QVMLDocument;
using QVMLNodePtr = stdext::shared_object_ptr<QVMLNode>;
using QVMLDocumentPtr = stdext::shared_object_ptr<QVMLDocument>;

// One node of a markup tree. A null node ("~") stays in the children list but counts as absent
// for lookups; a unique node is replaced by a later sibling with the same tag.
class QVMLNode : public stdext::shared_object
{
public:
    ~QVMLNode() override;
    // A node that a parse put into its arena gives its memory back with the arena.
    static void operator delete(QVMLNode* node, std::destroying_delete_t);

    static QVMLNodePtr create(const std::string& tag = std::string(), bool unique = false);
    // A keyed value: the node is unique.
    static QVMLNodePtr create(const std::string& tag, const std::string& value);
    // Keeps a literal value from choosing the flag overload through the pointer-to-bool conversion.
    static QVMLNodePtr create(const std::string& tag, const char* value) { return create(tag, std::string(value)); }

    std::string tag() const { return std::string(tagView()); }
    // The value as written; valueAs<std::string>() resolves quotes and escapes.
    std::string value() const { return std::string(valueView()); }
    std::string source() const;
    bool isUnique() const { return m_arena.flag(Unique); }
    bool isNull() const { return m_arena.flag(Null); }
    bool hasTag() const { return !tagView().empty(); }
    bool hasValue() const { return !valueView().empty(); }
    // Every child, null ones included.
    int size() const;

    void setTag(const std::string& tag) { setTexts(tag, valueView(), source()); }
    void setValue(const std::string& value) { setTexts(tagView(), value, source()); }
    void setSource(const std::string& source) { setTexts(tagView(), valueView(), source); }
    void setUnique(bool unique = true) { m_arena.setFlag(Unique, unique); }
    void setNull(bool null = true) { m_arena.setFlag(Null, null); }

    bool hasChildren() const;
    // The children that are not null, in order.
    std::vector<QVMLNodePtr> children() const;
    QVMLNodePtr get(const std::string& childTag) const;
    QVMLNodePtr at(const std::string& childTag) const;
    // Null children count here.
    QVMLNodePtr getIndex(int index) const;
    QVMLNodePtr atIndex(int index) const;

    void addChild(const QVMLNodePtr& newChild);
    bool removeChild(const QVMLNodePtr& child);
    bool replaceChild(const QVMLNodePtr& oldChild, const QVMLNodePtr& newChild);
    void clear();

    QVMLNodePtr clone() const;
    void copy(const QVMLNodePtr& other);
    void merge(const QVMLNodePtr& other);

    // This node and its subtree, without a final line break.
    virtual std::string emit() const;

    // Defined for std::string, bool, int, float, Color, Rect, Size, Point and PointF.
    template <typename T> T valueAs() const;

    template <typename T> T childValueAs(const std::string& childTag) const { return at(childTag)->valueAs<T>(); }
    template <typename T> T childValueAs(const std::string& childTag, const T& fallback) const
    {
        QVMLNodePtr child = get(childTag);
        return child ? child->valueAs<T>() : fallback;
    }

    template <typename T> void writeChild(const std::string& childTag, const T& value)
    {
        addChild(make(childTag, valueText(value), true));
    }
    // A list item, appended.
    template <typename T> void writeChild(const T& value)
    {
        addChild(make(std::string_view(), valueText(value), false));
    }

protected:
    QVMLNode() { ::new (&m_children) Children(); }

private:
    // Builds nodes straight into its text pool and keeps its own index of each open node's
    // children, so that adding one never searches all its siblings.
    friend class QVMLParser;
    // reads the texts and children of whole trees as they are
    friend class QVMLEmitter;

    using Children = stdext::thin_vector<QVMLNodePtr>;

    // what the low bits of m_arena hold; InArena: the node's own memory is in its arena; Lazy: its
    // children are still the entries a parse left, m_entries
    enum Flag : uintptr_t { Unique = 1, Null = 2, InArena = 4, Lazy = 8 };

    // The node of an entry in the arena, whose children are made when they are first asked for;
    // for a Made entry, the node it holds.
    static QVMLNodePtr fromEntry(QVMLArena& arena, const QVMLEntry& entry);
    // the node's children, made of its entries first where they are still those
    Children& nodes()
    {
        if (m_arena.flag(Lazy)) makeChildren();
        return m_children;
    }
    // Making them changes no node that anybody has seen, and nodes are never const themselves.
    const Children& nodes() const { return const_cast<QVMLNode*>(this)->nodes(); }
    void makeChildren();
    // From now on the children are those of the entries, which stay where they are.
    void setEntries(const QVMLEntry::List* entries);

    static QVMLNodePtr make(std::string_view tag, std::string_view value, bool unique);
    template <typename T> static std::string valueText(const T& value)
    {
        if constexpr (std::is_same_v<T, bool>)
            return value ? "true" : "false";
        else
            return std::string(value);
    }

    std::string_view tagView() const { return texts().first; }
    std::string_view valueView() const { return texts().second; }
    // tag and value
    std::pair<std::string_view, std::string_view> texts() const
    {
        return m_arena ? m_arena->texts(m_record) : std::pair<std::string_view, std::string_view>();
    }
    bool inArena() const { return m_arena.flag(InArena); }
    // A node in an arena adds them to it, which it must keep; any other gets an arena of its own
    // for them, none when all are empty.
    void setTexts(std::string_view tag, std::string_view value, std::string_view source);
    // The texts of other, shared where they can be.
    void copyTexts(const QVMLNode& other);
    // Steps of adding this node in place of old, a sibling with its tag: it becomes unique and,
    // when both have children, takes old's with its own merged over them.
    void takeOver(const QVMLNodePtr& old);
    // The same for an old node that nobody else holds (one a parse is still building): its
    // children move over instead of being copied, which gives the same tree at the cost of this
    // node's own children only.
    void takeOverUnshared(QVMLNode& old);

    // Laid out to fill the space after the reference count: nodes are numerous. A node without
    // texts has no arena; its record means nothing then.
    QVMLArena::Record m_record = 0;
    // the texts: m_record in it; for a node in an arena, that arena; and the flags
    QVMLFlaggedArena m_arena;
    union {
        // without Lazy
        Children m_children;
        // with Lazy
        const QVMLEntry::List* m_entries;
    };
};

template <> std::string QVMLNode::valueAs<std::string>() const;
