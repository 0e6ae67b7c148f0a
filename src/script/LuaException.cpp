/*
 * Builds the text of script failures: each constructor passes its message to one formatter, which
 * adds a traceback only for a level of zero or more while the engine runs.
 */
#include "script/LuaException.h"

#include "foundation/stdext/format.h"
#include "script/LuaInterface.h"

LuaException::LuaException(const std::string& error, int traceLevel)
{
    if (g_lua.isRunning()) g_lua.pop(g_lua.stackSize());
    generateLuaErrorMessage(error, traceLevel);
}

void LuaException::generateLuaErrorMessage(const std::string& error, int traceLevel)
{
    if (traceLevel < 0)
        m_what = stdext::format("LUA ERROR:\n%s", error);
    else if (g_lua.isRunning())
        m_what = stdext::format("LUA ERROR: %s", g_lua.traceback(error, traceLevel));
    else
        m_what = stdext::format("LUA ERROR: %s", error);
}

// The base's default constructor runs here, so the frame keeps its values: popCallResult catches
// this and still pops its results itself.
LuaBadValueCastException::LuaBadValueCastException(const std::string& luaTypeName, const std::string& cppTypeName)
{
    generateLuaErrorMessage(stdext::format("attempt to cast a '%s' lua value to '%s'", luaTypeName, cppTypeName), 0);
}

LuaBadNumberOfArgumentsException::LuaBadNumberOfArgumentsException(int expected, int got)
{
    std::string error = "attempt to call a function with wrong number of arguments";
    // Both counts must be known: 2 and 3 add "(expected 2, but got 3)", the default -1 adds
    // nothing.
    if (expected >= 0 && got >= 0) error = stdext::format("%s (expected %d, but got %d)", error, expected, got);
    generateLuaErrorMessage(error, 1);
}
