#include "foundation/qvml/QVMLNode.h"

#include "foundation/Color.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "foundation/qvml/QVMLEmitter.h"
#include "foundation/qvml/QVMLException.h"
#include "foundation/stdext/cast.h"
#include "foundation/stdext/format.h"

#include <algorithm>
#include <boost/algorithm/string/replace.hpp>

QVMLNodePtr QVMLNode::create(const std::string& tag, bool unique)
{
    QVMLNodePtr node(new QVMLNode);
    node->m_tag = tag;
    node->m_unique = unique;
    return node;
}

QVMLNodePtr QVMLNode::create(const std::string& tag, const std::string& value)
{
    QVMLNodePtr node = create(tag, true);
    node->m_value = value;
    return node;
}

bool QVMLNode::hasChildren() const
{
    return std::any_of(m_children.begin(), m_children.end(), [](const QVMLNodePtr& child) { return !child->isNull(); });
}

std::vector<QVMLNodePtr> QVMLNode::children() const
{
    std::vector<QVMLNodePtr> result;
    for (const QVMLNodePtr& child : m_children) {
        if (!child->isNull()) result.push_back(child);
    }
    return result;
}

QVMLNodePtr QVMLNode::get(const std::string& childTag) const
{
    for (const QVMLNodePtr& child : m_children) {
        if (child->m_tag == childTag && !child->isNull()) return child;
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
    return m_children[static_cast<std::size_t>(index)];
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
        auto old = std::find_if(m_children.begin(), m_children.end(), [&](const QVMLNodePtr& child) {
            return child->m_tag == newChild->m_tag && (child->isUnique() || newChild->isUnique());
        });
        if (old != m_children.end()) {
            // The old node may only be held by this list: keep it alive through the replacement.
            QVMLNodePtr oldChild = *old;
            newChild->setUnique();
            if (oldChild->hasChildren() && newChild->hasChildren()) {
                QVMLNodePtr merged = oldChild->clone();
                merged->merge(newChild);
                newChild->copy(merged);
            }
            replaceChild(oldChild, newChild);
            std::erase_if(m_children, [&](const QVMLNodePtr& child) {
                return child != newChild && child->m_tag == newChild->m_tag;
            });
            return;
        }
    }
    m_children.push_back(newChild);
}

bool QVMLNode::removeChild(const QVMLNodePtr& child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return false;
    m_children.erase(it);
    return true;
}

bool QVMLNode::replaceChild(const QVMLNodePtr& oldChild, const QVMLNodePtr& newChild)
{
    auto it = std::find(m_children.begin(), m_children.end(), oldChild);
    if (it == m_children.end()) return false;
    *it = newChild;
    return true;
}

QVMLNodePtr QVMLNode::clone() const
{
    QVMLNodePtr node = create(m_tag, m_unique);
    node->m_value = m_value;
    node->m_null = m_null;
    node->m_source = m_source;
    for (const QVMLNodePtr& child : m_children)
        node->addChild(child->clone());
    return node;
}

void QVMLNode::copy(const QVMLNodePtr& other)
{
    // Taken before clearing, so copying a node onto itself keeps its children.
    const std::vector<QVMLNodePtr> otherChildren = other->m_children;
    m_tag = other->m_tag;
    m_value = other->m_value;
    m_unique = other->m_unique;
    m_null = other->m_null;
    m_source = other->m_source;
    clear();
    for (const QVMLNodePtr& child : otherChildren)
        addChild(child->clone());
}

void QVMLNode::merge(const QVMLNodePtr& other)
{
    const std::vector<QVMLNodePtr> otherChildren = other->m_children;
    for (const QVMLNodePtr& child : otherChildren)
        addChild(child->clone());
    m_tag = other->m_tag;
    m_source = other->m_source;
}

std::string QVMLNode::emit() const
{
    return QVMLEmitter::emitNode(*this, 0);
}

template <typename T> T QVMLNode::valueAs() const
{
    T result{};
    if (!stdext::try_cast(m_value, result))
        throw QVMLException(
            *this, stdext::format("failed to cast node value '%s' to type '%s'", m_value, stdext::type_name<T>()));
    return result;
}

// Quoted text loses its quotes and has its escapes resolved; unquoted text is taken as written.
template <> std::string QVMLNode::valueAs<std::string>() const
{
    if (m_value.empty() || m_value.front() != '"' || m_value.back() != '"') return m_value;
    std::string text = m_value.size() > 1 ? m_value.substr(1, m_value.size() - 2) : std::string();
    boost::replace_all(text, "\\\\", "\\");
    boost::replace_all(text, "\\\"", "\"");
    boost::replace_all(text, "\\t", "\t");
    boost::replace_all(text, "\\n", "\n");
    boost::replace_all(text, "\\'", "'");
    return text;
}

template bool QVMLNode::valueAs<bool>() const;
template int QVMLNode::valueAs<int>() const;
template float QVMLNode::valueAs<float>() const;
template Color QVMLNode::valueAs<Color>() const;
template Rect QVMLNode::valueAs<Rect>() const;
template Size QVMLNode::valueAs<Size>() const;
template Point QVMLNode::valueAs<Point>() const;
template PointF QVMLNode::valueAs<PointF>() const;
