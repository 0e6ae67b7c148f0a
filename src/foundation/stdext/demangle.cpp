#include "foundation/stdext/demangle.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace stdext
{

namespace
{

char demangleBuffer[1024];

void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

} // namespace

const char* demangle_name(const char* mangledName)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangledName, nullptr, nullptr, &status),
                                                          &std::free);
    // a name that is not mangled (or that the runtime cannot read) is shown as it is
    std::string name = (status == 0 && demangled) ? demangled.get() : mangledName;
    // the library's inline namespace and string template leak into demangled names; messages show plain names
    replace_all(name, "std::__cxx11::", "std::");
    replace_all(name, "std::basic_string<char, std::char_traits<char>, std::allocator<char> >", "std::string");
    // the demangler spaced the closing bracket after the template it replaced
    replace_all(name, "std::string >", "std::string>");

    // longer names are cut to what the buffer holds
    std::size_t length = std::min(name.size(), sizeof(demangleBuffer) - 1);
    std::memcpy(demangleBuffer, name.data(), length);
    demangleBuffer[length] = '\0';
    return demangleBuffer;
}

} // namespace stdext
