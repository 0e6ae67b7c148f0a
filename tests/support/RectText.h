#pragma once

#include "foundation/Rect.h"

#include <string>

// A rect as tests compare it: "left,top-right,bottom" ("10,10-19,29").
inline std::string text(const Rect& rect)
{
    return std::to_string(rect.left()) + "," + std::to_string(rect.top()) + "-" + std::to_string(rect.right()) + "," +
           std::to_string(rect.bottom());
}
