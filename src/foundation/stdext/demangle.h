#pragma once

#include <string>
#include <typeinfo>

namespace stdext
{

// The source form of a compiler type name ("std::string", "TRect<int>"). The result lives in one
// shared buffer that the next call overwrites: copy it at once. Main thread only.
const char* demangle_name(const char* mangledName);

template <typename T> std::string type_name()
{
    return demangle_name(typeid(T).name());
}

// The name under which the script engine registers a class.
template <typename T> std::string class_name()
{
    return demangle_name(typeid(T).name());
}

} // namespace stdext
