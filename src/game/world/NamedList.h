#pragma once

#include "foundation/stdext/types.h"

#include <algorithm>
#include <string>

// Lists of houses or towns: each element has an id, unique in its list, and a name.
namespace namedlist
{

template <class List> auto findId(const List& list, uint32 id)
{
    return std::find_if(list.begin(), list.end(), [id](const auto& element) { return element->getId() == id; });
}

template <class List> auto findName(const List& list, const std::string& name)
{
    return std::find_if(list.begin(), list.end(), [&](const auto& element) { return element->getName() == name; });
}

// appended unless its id is taken
template <class List> void add(List& list, const typename List::value_type& element)
{
    if (element && findId(list, element->getId()) == list.end()) list.push_back(element);
}

template <class List> void remove(List& list, uint32 id)
{
    std::erase_if(list, [id](const auto& element) { return element->getId() == id; });
}

// by name in byte order; equal names keep their order
template <class List> void sortByName(List& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a->getName() < b->getName(); });
}

} // namespace namedlist
