#pragma once

// tests of binary content compare error texts too
#include "support/ThrownBy.h"

#include <initializer_list>
#include <string>

// Binary content written as byte values: bytes({0xFE, 0x00, 0xFF}).
inline std::string bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int v : values)
        text += static_cast<char>(v);
    return text;
}
