#pragma once

#include "foundation/qvml/QVMLNode.h"

#include <string>
#include <unordered_map>

// The style keys a widget or a layout reads: one reader per key, found by the key's exact tag. A
// reader sets its property from the node's value; a value of the wrong form throws the markup's
// error, with the keys before it already applied.
template <class Target> using StyleKeyReader = void (*)(Target& target, const QVMLNode& node);
template <class Target> using StyleKeys = std::unordered_map<std::string, StyleKeyReader<Target>>;

// the keys no table holds belong to another reader
struct OtherStyleKeysIgnored {
    void operator()(const QVMLNodePtr&) const {}
};

// Applies the style node's keys in their order, a key given twice twice; a tag the table does not
// hold goes to other.
template <class Target, class Other = OtherStyleKeysIgnored>
void readStyleKeys(Target& target, const QVMLNodePtr& styleNode, const StyleKeys<Target>& keys, Other other = {})
{
    for (const QVMLNodePtr& node : styleNode->children()) {
        const auto key = keys.find(node->tag());
        if (key != keys.end())
            key->second(target, *node);
        else
            other(node);
    }
}
