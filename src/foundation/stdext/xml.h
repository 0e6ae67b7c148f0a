#pragma once

#include "foundation/stdext/cast.h"

#include <tinyxml.h>

#include <concepts>
#include <string>

namespace stdext
{

// Typed attribute writer for the XML library's elements, whose class we cannot extend: the value
// becomes text (the empty text when it cannot), then the attribute is created or replaced.
template <typename T, std::derived_from<TiXmlElement> Element>
void setAttributeValue(Element& element, const std::string& name, const T& value)
{
    element.SetAttribute(name, cast_or<std::string, T>(value, std::string()));
}

} // namespace stdext
