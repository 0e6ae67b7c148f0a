#pragma once

#include "foundation/stdext/exception.h"

#include <string>

class QVMLNode;
class QVMLDocument;

// Every failure of the markup: syntax errors name the file and line, lookup and conversion
// errors the source of the node involved.
class QVMLException : public stdext::exception
{
public:
    QVMLException(const QVMLNode& node, const std::string& error);
    // A document without a source, or a negative line, gives no line number.
    QVMLException(const QVMLDocument* document, const std::string& error, int line);
    ~QVMLException() noexcept override = default;

    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};
