#pragma once

#include <string>
#include <utility>
#include <vector>

// XML files (the item list's names and groups), written as text here: a declaration of Latin-1,
// then one element per line, attribute values escaped.
namespace fixturegen
{

struct XmlElement {
    std::string tag;
    // names and values, in order; values as the reader should see them
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlElement> children;
};

std::string xmlText(const XmlElement& root);

// A child of an item of the item XML: "attribute" with the key and, when given, the value.
XmlElement itemKey(const std::string& key);
XmlElement itemKey(const std::string& key, const std::string& value);

} // namespace fixturegen
