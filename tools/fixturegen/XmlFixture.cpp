/*
 * Writes a tree of elements as indented XML text. xmlText() puts the declaration first and
 * addElement() then walks the tree depth first, escaping attribute values on the way. Tags and
 * attribute names go out as they are, so callers must pass valid ones.
 */
#include "tools/fixturegen/XmlFixture.h"

namespace fixturegen
{

namespace
{

// Goes through the input once, so the & of an entity it has just written is not escaped again: a <
// b & c becomes a &lt; b &amp; c. Other bytes pass unchanged and must already be Latin-1, as
// declared.
std::string escaped(const std::string& value)
{
    std::string out;
    for (char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void addElement(std::string& out, const XmlElement& element, int depth)
{
    out += std::string(size_t(depth) * 2, ' ') + "<" + element.tag;
    for (const auto& [name, value] : element.attributes)
        out += " " + name + "=\"" + escaped(value) + "\"";
    if (element.children.empty()) {
        out += "/>\n";
        return;
    }
    out += ">\n";
    for (const XmlElement& child : element.children)
        addElement(out, child, depth + 1);
    out += std::string(size_t(depth) * 2, ' ') + "</" + element.tag + ">\n";
}

} // namespace

std::string xmlText(const XmlElement& root)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    addElement(out, root, 0);
    return out;
}

XmlElement itemKey(const std::string& key)
{
    return XmlElement{"attribute", {{"key", key}}, {}};
}

XmlElement itemKey(const std::string& key, const std::string& value)
{
    return XmlElement{"attribute", {{"key", key}, {"value", value}}, {}};
}

} // namespace fixturegen
