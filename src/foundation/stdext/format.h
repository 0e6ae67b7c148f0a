#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace stdext
{

// Text goes to the C formatter as its zero-terminated characters; everything else as it is.
template <typename T> decltype(auto) format_arg(const T& value)
{
    if constexpr (std::is_array_v<T>) {
        return static_cast<const std::remove_extent_t<T>*>(value);
    } else {
        static_assert(!std::is_same_v<T, std::string_view>, "a string_view is not zero-terminated: pass a std::string");
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> || std::is_null_pointer_v<T>,
                      "only numbers, pointers and text can be formatted");
        return value;
    }
}
inline const char* format_arg(const std::string& value)
{
    return value.c_str();
}

// The pattern is the caller's own text, never outside input, so the nonliteral warnings do not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
template <typename... Args> int snprintf(char* buffer, std::size_t size, const char* format, const Args&... args)
{
    return std::snprintf(buffer, size, format, format_arg(args)...);
}
#pragma GCC diagnostic pop

// What snprintf would produce, however long. An output error of the C formatter gives the empty text.
template <typename... Args> std::string format(const std::string& formatText, const Args&... args)
{
    std::vector<char> buffer(1024);
    int length = stdext::snprintf(buffer.data(), buffer.size(), formatText.c_str(), args...);
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) >= buffer.size()) {
        std::size_t size = buffer.size();
        while (static_cast<std::size_t>(length) >= size)
            size *= 2;
        buffer.resize(size);
        length = stdext::snprintf(buffer.data(), buffer.size(), formatText.c_str(), args...);
        if (length < 0) return {};
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

} // namespace stdext
