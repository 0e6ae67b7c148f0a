#pragma once

#include "foundation/stdext/shared_object.h"

#include <string>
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
    ~QVMLNode() override = default;

    static QVMLNodePtr create(const std::string& tag = std::string(), bool unique = false);
    // A keyed value: the node is unique.
    static QVMLNodePtr create(const std::string& tag, const std::string& value);
    // Keeps a literal value from choosing the flag overload through the pointer-to-bool conversion.
    static QVMLNodePtr create(const std::string& tag, const char* value) { return create(tag, std::string(value)); }

    std::string tag() const { return m_tag; }
    // The value as written; valueAs<std::string>() resolves quotes and escapes.
    std::string value() const { return m_value; }
    std::string source() const { return m_source; }
    bool isUnique() const { return m_unique; }
    bool isNull() const { return m_null; }
    bool hasTag() const { return !m_tag.empty(); }
    bool hasValue() const { return !m_value.empty(); }
    // Every child, null ones included.
    int size() const { return static_cast<int>(m_children.size()); }

    void setTag(const std::string& tag) { m_tag = tag; }
    void setValue(const std::string& value) { m_value = value; }
    void setSource(const std::string& source) { m_source = source; }
    void setUnique(bool unique = true) { m_unique = unique; }
    void setNull(bool null = true) { m_null = null; }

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
    void clear() { m_children.clear(); }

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
        QVMLNodePtr child = create(childTag, false);
        child->setUnique();
        child->setValue(valueText(value));
        addChild(child);
    }
    // A list item, appended.
    template <typename T> void writeChild(const T& value)
    {
        QVMLNodePtr child = create();
        child->setValue(valueText(value));
        addChild(child);
    }

protected:
    QVMLNode() = default;

private:
    // Appends nodes that it knows replace no sibling, without addChild's search.
    friend class QVMLParser;

    template <typename T> static std::string valueText(const T& value)
    {
        if constexpr (std::is_same_v<T, bool>)
            return value ? "true" : "false";
        else
            return std::string(value);
    }

    std::vector<QVMLNodePtr> m_children;
    std::string m_tag;
    std::string m_value;
    std::string m_source;
    bool m_unique = false;
    bool m_null = false;
};

template <> std::string QVMLNode::valueAs<std::string>() const;
