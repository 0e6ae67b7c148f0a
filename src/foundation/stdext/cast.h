#pragma once

#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/stdext/demangle.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/string.h"

namespace stdext
{

// A failed conversion of a value; the message names the source and the target type.
class cast_exception : public exception
{
public:
    const char* what() const noexcept override { return m_message.c_str(); }

    template <typename T, typename R> void set_types()
    {
        m_message = "failed to cast value of type '" + type_name<R>() + "' to type '" + type_name<T>() + "'";
    }

private:
    std::string m_message;
};

template <typename T>
concept text_writable = requires(std::ostream& out, const T& value)
{
    out << value;
};
template <typename T>
concept text_readable = requires(std::istream& in, T& value)
{
    in >> value;
};

// Numbers in conversions never follow the user's locale: stored files must read back anywhere.
template <text_writable R> bool try_cast(const R& in, std::string& out)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << in;
    out = stream.str();
    return true;
}

// The whole text must be consumed: anything left over, a trailing blank too, fails.
template <text_readable T> bool try_cast(const std::string& in, T& out)
{
    std::istringstream stream(in);
    stream.imbue(std::locale::classic());
    stream >> out;
    return !stream.fail() && stream.eof();
}

// Between numbers, or a value to its own type.
template <typename T, typename R>
requires std::is_same_v<T, R> ||(std::is_arithmetic_v<T>&& std::is_arithmetic_v<R>)bool try_cast(const R& in, T& out)
{
    out = static_cast<T>(in);
    return true;
}

inline bool try_cast(const std::string& in, std::string& out)
{
    out = in;
    return true;
}

bool try_cast(bool in, std::string& out);
bool try_cast(const std::string& in, bool& out);
bool try_cast(const std::string& in, int& out);
bool try_cast(const std::string& in, double& out);
bool try_cast(const std::string& in, float& out);
bool try_cast(const std::string& in, signed char& out);
bool try_cast(const std::string& in, unsigned char& out);

template <typename T, typename R> T cast(const R& in)
{
    T out{};
    if (!try_cast(in, out)) {
        cast_exception e;
        e.set_types<T, R>();
        throw e;
    }
    return out;
}

// A literal is text: its failures name "std::string", not a char array.
template <typename T> T cast(const char* in)
{
    return cast<T, std::string>(std::string(in));
}

template <typename T, typename R> T cast_or(const R& in, const T& fallback)
{
    try {
        return cast<T, R>(in);
    } catch (const cast_exception& e) {
        std::cerr << "CAST ERROR: " << e.what() << std::endl;
        return fallback;
    }
}

template <typename T> T from_string(const std::string& text, const T& fallback = T())
{
    return cast_or<T, std::string>(text, fallback);
}

template <typename T> std::string to_string(const T& value)
{
    return cast_or<std::string, T>(value, std::string());
}

// Every piece converts, or the first one that does not throws.
template <typename T> std::vector<T> split(const std::string& text, const std::string& separators)
{
    std::vector<T> values;
    for (const std::string& piece : split(text, separators))
        values.push_back(cast<T, std::string>(piece));
    return values;
}

} // namespace stdext
