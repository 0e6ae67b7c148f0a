#pragma once

#include "foundation/stdext/exception.h"

#include <string>

// A script failure. Building one empties the current stack frame, so a handler that catches it
// finds the frame as the failed call left it: empty.
class LuaException : public stdext::exception
{
public:
    LuaException(const std::string& error, int traceLevel = -1);

protected:
    // for subclasses, which leave the stack alone
    LuaException() = default;

    // a negative level keeps the text as it is (it already carries a traceback)
    void generateLuaErrorMessage(const std::string& error, int traceLevel);
};

class LuaBadValueCastException : public LuaException
{
public:
    LuaBadValueCastException(const std::string& luaTypeName, const std::string& cppTypeName);
};

class LuaBadNumberOfArgumentsException : public LuaException
{
public:
    LuaBadNumberOfArgumentsException(int expected = -1, int got = -1);
};
