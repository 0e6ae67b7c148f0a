// A bound call against the same work written by hand on the Lua C API. The loops call
// functions kept in locals, so what is measured is the call, not the method lookup.
//
// The hand-written functions check their arguments as the binder does: each number must be a
// number (or nil), the object one of the engine's handles of the right class, and a failure is a
// script error. Without those checks the comparison would flatter the hand-written side.
#include "ClockSeconds.h"
#include "script/LuaInterface.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <typeinfo>
#include <vector>

// scripts name classes after their native names: no anonymous namespace here
class BenchCounter : public LuaObject
{
public:
    int add(int value)
    {
        m_total += value;
        return m_total;
    }

private:
    int m_total = 0;
};

namespace
{
int addFree(int a, int b)
{
    return a + b;
}

// The value at index as an int, as the binder takes it: a zero is only a number when the value
// really is one (or nil).
int toInt(lua_State* L, int index)
{
    const lua_Integer value = lua_tointeger(L, index);
    if (value == 0 && !lua_isnumber(L, index) && !lua_isnil(L, index))
        luaL_error(L, "attempt to cast a '%s' lua value to 'int'", luaL_typename(L, index));
    return static_cast<int>(value);
}

// The counter a handle holds: the handle recognised by its userdata block as the engine does, the
// class tested as the binder tests it. nil and objects of other classes give null; anything else
// is an error.
BenchCounter* toCounter(lua_State* L, int index)
{
    LuaObject* object = nullptr;
    bool isHandle = false;
    auto* handle = static_cast<LuaObjectHandle*>(lua_touserdata(L, index));
    if (handle && lua_objlen(L, index) == sizeof(LuaObjectHandle) && handle->tag == &LuaObjectHandle::Tag) {
        isHandle = true;
        object = handle->object.get();
    }
    if (!isHandle && !lua_isnil(L, index))
        luaL_error(L, "attempt to cast a '%s' lua value to 'BenchCounter'", luaL_typename(L, index));
    if (object && typeid(*object) == typeid(BenchCounter)) return static_cast<BenchCounter*>(object);
    return dynamic_cast<BenchCounter*>(object);
}

int handAddMember(lua_State* L)
{
    const int value = toInt(L, 2);
    BenchCounter* counter = toCounter(L, 1);
    if (!counter) return luaL_error(L, "failed to call a member function because the passed object is nil");
    lua_pushinteger(L, counter->add(value));
    return 1;
}

int handAddFree(lua_State* L)
{
    const int b = toInt(L, 2);
    const int a = toInt(L, 1);
    lua_pushinteger(L, addFree(a, b));
    return 1;
}

constexpr int CallsPerRun = 1000;

class ScriptEngine
{
public:
    ScriptEngine()
    {
        g_lua.init();
        g_lua.registerClass<BenchCounter>();
        g_lua.bindClassMemberFunction<BenchCounter>("add", &BenchCounter::add);
        g_lua.bindGlobalFunction("addFree", &addFree);
        g_lua.pushCFunction(&handAddMember);
        g_lua.setGlobal("handAddMember");
        g_lua.pushCFunction(&handAddFree);
        g_lua.setGlobal("handAddFree");
        g_lua.pushObject(LuaObjectPtr(new BenchCounter));
        g_lua.setGlobal("counter");
        g_lua.runBuffer("boundAddMember = BenchCounter.add\n"
                        "function memberLoop(f, n) local c = counter for i = 1, n do f(c, i) end end\n"
                        "function freeLoop(f, n) for i = 1, n do f(i, n) end end",
                        "=bench");
    }
    ~ScriptEngine() { g_lua.terminate(); }

    void run(const char* loop, const char* function)
    {
        g_lua.getGlobal(loop);
        g_lua.getGlobal(function);
        g_lua.pushInteger(CallsPerRun);
        g_lua.safeCall(2, 0);
    }

    // nanoseconds of one run
    double timedRun(const char* loop, const char* function)
    {
        const double start = bench::clockSeconds(CLOCK_MONOTONIC);
        run(loop, function);
        return (bench::clockSeconds(CLOCK_MONOTONIC) - start) * 1e9;
    }
};

void runLoop(benchmark::State& state, const char* loop, const char* function)
{
    ScriptEngine engine;
    for (auto _ : state)
        engine.run(loop, function);
    state.SetItemsProcessed(state.iterations() * CallsPerRun);
}

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Rounds of the bound and of the hand-written function, interleaved so that both meet the same
// machine; the median ratio of neighbouring rounds is the figure that counts.
void compareLoops(benchmark::State& state, const char* loop, const char* bound, const char* hand)
{
    ScriptEngine engine;
    std::vector<double> boundTimes;
    std::vector<double> handTimes;
    bool boundFirst = true;
    for (auto _ : state) {
        // each side goes first in every other round: neither inherits a warmer machine
        if (boundFirst) boundTimes.push_back(engine.timedRun(loop, bound));
        handTimes.push_back(engine.timedRun(loop, hand));
        if (!boundFirst) boundTimes.push_back(engine.timedRun(loop, bound));
        boundFirst = !boundFirst;
    }
    // the ratio of each pair of neighbouring rounds: a machine that slows down meanwhile slows both
    std::vector<double> ratios;
    for (std::size_t i = 0; i < boundTimes.size() && i < handTimes.size(); ++i)
        ratios.push_back(boundTimes[i] / handTimes[i]);
    state.counters["bound_ns"] = median(boundTimes) / CallsPerRun;
    state.counters["hand_ns"] = median(handTimes) / CallsPerRun;
    state.counters["ratio"] = median(ratios);
}

void BM_BoundMemberCall(benchmark::State& state)
{
    runLoop(state, "memberLoop", "boundAddMember");
}
void BM_HandWrittenMemberCall(benchmark::State& state)
{
    runLoop(state, "memberLoop", "handAddMember");
}
void BM_BoundFreeCall(benchmark::State& state)
{
    runLoop(state, "freeLoop", "addFree");
}
void BM_HandWrittenFreeCall(benchmark::State& state)
{
    runLoop(state, "freeLoop", "handAddFree");
}
void BM_MemberCallRatio(benchmark::State& state)
{
    compareLoops(state, "memberLoop", "boundAddMember", "handAddMember");
}
void BM_FreeCallRatio(benchmark::State& state)
{
    compareLoops(state, "freeLoop", "addFree", "handAddFree");
}
} // namespace

BENCHMARK(BM_BoundMemberCall);
BENCHMARK(BM_HandWrittenMemberCall);
BENCHMARK(BM_BoundFreeCall);
BENCHMARK(BM_HandWrittenFreeCall);
BENCHMARK(BM_MemberCallRatio);
BENCHMARK(BM_FreeCallRatio);
