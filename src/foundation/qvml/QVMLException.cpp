#include "foundation/qvml/QVMLException.h"

#include "foundation/qvml/QVMLDocument.h"
#include "foundation/stdext/format.h"

QVMLException::QVMLException(const QVMLNode& node, const std::string& error)
{
    m_message = "QVML error";
    if (!node.source().empty()) m_message += " in '" + node.source() + "'";
    m_message += ": " + error;
}

QVMLException::QVMLException(const QVMLDocument* document, const std::string& error, int line)
{
    m_message = "QVML error";
    if (document && !document->source().empty()) {
        m_message += " in '" + document->source() + "'";
        if (line >= 0) m_message += stdext::format(" at line %d", line);
    }
    m_message += ": " + error;
}
