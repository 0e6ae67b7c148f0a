/*
 * Carries calls and errors between native code and the script engine. Calls into scripts enter at
 * signalCall, which takes a function, a table of functions or nil and uses safeCall for the
 * protected call; the exceptions it catches are logged and answered with nils. Calls from scripts
 * can arrive through a fixed pool of C functions, each tied to one slot of a shared table that is
 * filled on taking and disarmed on release. Native failures inside such calls leave as script
 * errors, with a traceback added once.
 */
#include "script/LuaInterface.h"

#include "foundation/Logger.h"
#include "foundation/RenderProfile.h"
#include "foundation/stdext/format.h"

#include <lua.hpp>

#include <cxxabi.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

// The script library, built as C++, raises its errors as a pointer to this type of its own.
struct lua_longjmp;

namespace
{
int s_profiledCallDepth = 0;

// True inside a handler while the exception in flight is a script error.
bool isScriptError()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    // Only the pointer type is compared, so lua_longjmp needs no definition, but its declaration
    // must stay at global scope: inside the unnamed namespace it would name a different type.
    return type && *type == typeid(lua_longjmp*);
}

// The render profile's measurement of one safeCall; finishes on every way out.
class LuaCallProfile
{
public:
    // Must run while the function and its arguments are still on top of the stack: with two
    // arguments the function is at -3.
    LuaCallProfile(lua_State* L, int numArgs)
    {
        if (!RenderProfile::isEnabled()) return;
        m_active = true;
        m_nested = s_profiledCallDepth > 0;
        ++s_profiledCallDepth;
        lua_Debug ar;
        bool described = false;
        // the debug interface reads any value it is given as a function
        if (lua_isfunction(L, -(numArgs + 1))) {
            // lua_getinfo with ">" pops the function it describes, so a copy is pushed and the
            // call's own stack stays as it was.
            lua_pushvalue(L, -(numArgs + 1));
            described = lua_getinfo(L, ">S", &ar) != 0;
        }
        if (described)
            std::snprintf(m_source, sizeof(m_source), "%s:%d", ar.short_src, ar.linedefined);
        else
            std::snprintf(m_source, sizeof(m_source), "?");
        m_start = std::chrono::steady_clock::now();
    }
    ~LuaCallProfile()
    {
        if (!m_active) return;
        --s_profiledCallDepth;
        const int64 duration =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_start).count();
        // An outer call's time already contains its nested calls, so only outer calls add to the
        // total: 5 ms with a nested 2 ms inside counts as 5, not 7.
        if (m_nested) {
            RenderProfile::noteSlowest(RenderProfile::SlowestNestedScriptCall, duration, m_source);
        } else {
            RenderProfile::noteSlowest(RenderProfile::SlowestScriptCall, duration, m_source);
            RenderProfile::g_renderProfile.stats.scriptTimeNs += duration;
            ++RenderProfile::g_renderProfile.stats.scriptCalls;
        }
    }
    LuaCallProfile(const LuaCallProfile&) = delete;
    LuaCallProfile& operator=(const LuaCallProfile&) = delete;

private:
    // Fixed at construction, so the depth is lowered exactly when it was raised, even if profiling
    // is switched during the call.
    bool m_active = false;
    bool m_nested = false;
    char m_source[120] = {};
    std::chrono::steady_clock::time_point m_start;
};
// The C functions of the native function slots: each runs the invoker of its slot with its block.
constexpr int NativeSlotCount = 4096;

// A plain C function carries no data of its own, so the slot number compiled into it leads to the
// invoker and block kept here.
struct NativeSlot {
    LuaInterface::NativeInvoker invoker;
    void* block;
};
NativeSlot s_nativeSlots[NativeSlotCount];
// never taken yet: the slots from here on; given back: the list
int s_untakenNativeSlot = 0;
std::vector<int> s_freeNativeSlots;

template <int Slot> int luaNativeSlot(lua_State* L)
{
    // The slot is read at each call, so a change to it also reaches function pointers that were
    // handed out earlier.
    const NativeSlot& slot = s_nativeSlots[Slot];
    return slot.invoker(L, slot.block);
}

template <int... Slots> constexpr auto nativeSlotFunctions(std::integer_sequence<int, Slots...>)
{
    return std::array<lua_CFunction, sizeof...(Slots)>{&luaNativeSlot<Slots>...};
}
// Position and slot number agree: entry 7 is luaNativeSlot<7>, which reads s_nativeSlots[7].
constexpr std::array<lua_CFunction, NativeSlotCount> s_nativeSlotFunctions =
    nativeSlotFunctions(std::make_integer_sequence<int, NativeSlotCount>());
} // namespace

void LuaInterface::raiseReleasedFunction()
{
    pushCString("attempt to call a released native function");
    error();
}

// Reuses the slot released last before touching a new one. When all 4096 are in use it returns
// null and leaves slot unset, so the caller must check the result first.
lua_CFunction LuaInterface::takeNativeSlot(NativeInvoker invoker, void* block, int& slot)
{
    if (!s_freeNativeSlots.empty()) {
        slot = s_freeNativeSlots.back();
        s_freeNativeSlots.pop_back();
    } else if (s_untakenNativeSlot < NativeSlotCount) {
        slot = s_untakenNativeSlot++;
    } else {
        return nullptr;
    }
    s_nativeSlots[slot] = {invoker, block};
    return s_nativeSlotFunctions[slot];
}

void LuaInterface::releaseNativeSlot(int slot)
{
    if (slot < 0) return;
    // The block may be gone after release, so the slot gets an invoker that ignores it and raises
    // a script error.
    s_nativeSlots[slot] = {[](lua_State*, void*) -> int { g_lua.raiseReleasedFunction(); }, nullptr};
    s_freeNativeSlots.push_back(slot);
}

// Call it only from a catch handler, since the bare throw passes on the exception in flight.
void LuaInterface::raiseForeignException()
{
    // the script library's own error passes untouched; anything else would lose its message
    if (isScriptError()) throw;
    raiseCppCallFailure("unknown exception");
}

void LuaInterface::throwBadValueCast(int index, const std::type_info& type)
{
    // an argument the script left out is a nil
    const std::string luaType = lua_isnone(L, index) ? "nil" : typeName(index);
    throw LuaBadValueCastException(luaType, stdext::demangle_name(type.name()));
}

void LuaInterface::raiseCppCallFailure(const std::string& what)
{
    // Whatever the failed call left on the stack is dropped, so the message ends up as the only
    // value.
    pop(stackSize());
    // a script exception (a failed argument cast) already carries its traceback
    std::string message = what;
    if (message.find("stack traceback:") == std::string::npos) message = traceback(message, 0);
    pushString(stdext::format("C++ call failed: %s", message));
    // leaving through the script error lowers the callback depth on the way
    error();
}

// Runs at the point of the error, before the stack unwinds, so the traceback still shows the
// failing functions. A message that passed through a nested safeCall keeps its first traceback.
int LuaInterface::luaErrorHandler(lua_State*)
{
    std::string error = g_lua.popString();
    if (error.find("stack traceback:") == std::string::npos) error = g_lua.traceback(error, 1);
    g_lua.pushString(error);
    return 1;
}

int LuaInterface::luaPanic(lua_State*)
{
    throw LuaException(g_lua.popString());
}

void LuaInterface::pushCppFunction(const LuaCppFunction& function)
{
    pushNativeFunction(function);
}

int LuaInterface::safeCall(int numArgs, int numRets)
{
    const LuaCallProfile profile(L, numArgs);

    const int previousStackSize = stackSize();
    // The handler goes directly below the function. With a function and two arguments as the whole
    // stack, the size is 3 and the index 1; the function then moves to 2.
    const int errorHandlerIndex = previousStackSize - numArgs;
    pushCFunction(&LuaInterface::luaErrorHandler);
    insert(errorHandlerIndex);

    // All results are kept so that their real number can be counted; padding with nils or trimming
    // to numRets follows below, and -1 leaves them as they are.
    const int status = pcall(numArgs, LUA_MULTRET, errorHandlerIndex);
    remove(errorHandlerIndex);
    if (status != 0) throw LuaException(popString());

    int rets = stackSize() - (previousStackSize - numArgs - 1);
    if (numRets != -1) {
        for (; rets < numRets; ++rets)
            pushNil();
        for (; rets > numRets; --rets)
            pop();
    }
    return rets;
}

int LuaInterface::signalCall(int numArgs, int numRets)
{
    const int funcIndex = -numArgs - 1;
    try {
        if (isFunction(funcIndex)) {
            const int rets = safeCall(numArgs);
            // A different count is an error here, not padded: safeCall was asked for all results.
            if (numRets != -1 && rets != numRets)
                throw LuaException("function call didn't return the expected number of results", 0);
            return rets;
        }
        if (isTable(funcIndex)) {
            const bool done = signalCallFunctionsOf(numArgs);
            pop(numArgs + 1);
            if (numRets == -1 || numRets == 1) {
                pushBoolean(done);
                return 1;
            }
            for (int i = 0; i < numRets; ++i)
                pushNil();
            return numRets;
        }
        // Nil stands for no handler and is no error: the arguments are dropped and the caller
        // still gets its nils, or nothing for -1.
        if (isNil(funcIndex)) {
            pop(numArgs + 1);
            for (int i = 0; i < numRets; ++i)
                pushNil();
            return numRets < 0 ? 0 : numRets;
        }
        throw LuaException("attempt to call a non function value", 0);
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("protected lua call failed: %s", e.what()));
    }
    for (int i = 0; i < numRets; ++i)
        pushNil();
    return numRets < 0 ? 0 : numRets;
}

// Calls the table's functions in the unspecified order of next and stops at the first that returns
// true. The table and arguments stay for the caller to pop.
bool LuaInterface::signalCallFunctionsOf(int numArgs)
{
    // table, arguments..., then key and value while walking
    pushNil();
    while (next(-numArgs - 2)) {
        if (!isFunction()) throw LuaException("attempt to call a non function", 0);
        // The same index picks each argument in turn, because every push moves the stack by one:
        // with two arguments, -4 is first the one, then the other.
        for (int i = 0; i < numArgs; ++i)
            pushValue(-numArgs - 2);
        // Consumes the function and the copied arguments but leaves the key, which next needs to
        // go on.
        const int rets = safeCall(numArgs);
        if (rets == 1) {
            if (popBoolean()) {
                pop();
                return true;
            }
        } else if (rets != 0) {
            throw LuaException("function call didn't return the expected number of results", 0);
        }
    }
    return false;
}

void LuaInterface::throwError(const std::string& message)
{
    // A depth above zero means a script is calling native code, so the error goes to that script;
    // otherwise it is a C++ exception for the native caller.
    if (m_cppCallbackDepth > 0) {
        pushString(message);
        error();
    }
    throw stdext::exception(message);
}

void* LuaInterface::getUpvalueUserdata()
{
    return lua_touserdata(L, lua_upvalueindex(1));
}

// Raises the value on top of the stack as the error, so a message must be pushed first. It does
// not return.
void LuaInterface::error()
{
    lua_error(L);
    __builtin_unreachable();
}

std::string LuaInterface::traceback(const std::string& message, int level)
{
    getGlobal("debug");
    getField("traceback");
    remove(-2);
    pushString(message);
    pushInteger(level);
    call(2, 1);
    return popString();
}
