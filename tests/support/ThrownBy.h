#pragma once

#include "foundation/stdext/exception.h"

#include <functional>
#include <string>

// The message of the system exception that the action throws, so tests compare whole texts.
inline std::string thrownBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const stdext::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}
