#pragma once

#include <exception>
#include <string>
#include <utility>

namespace stdext
{

// Base of every exception the program throws itself; a handler for std::exception catches it too.
class exception : public std::exception
{
public:
    exception() = default;
    explicit exception(std::string message) : m_what(std::move(message)) {}
    ~exception() noexcept override = default;

    const char* what() const noexcept override { return m_what.c_str(); }

protected:
    std::string m_what;
};

[[noreturn]] inline void throw_exception(const std::string& message)
{
    throw exception(message);
}

} // namespace stdext
