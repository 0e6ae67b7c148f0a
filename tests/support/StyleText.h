#pragma once

#include "foundation/qvml/QVMLDocument.h"

#include <sstream>
#include <string>

// The first top-level node of markup text; its nodes come from "/test/style.qvui", line by line.
inline QVMLNodePtr styleNode(const std::string& text)
{
    std::istringstream in(text);
    return QVMLDocument::parse(in, "/test/style.qvui")->children().at(0);
}
