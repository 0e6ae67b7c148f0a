// A bound call against the same work written by hand on the Lua C API. The loops call
// functions kept in locals, so what is measured is the call, not the method lookup.
#include "script/LuaInterface.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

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

int handAddMember(lua_State* L)
{
    auto* handle = static_cast<LuaObjectPtr*>(lua_touserdata(L, 1));
    auto* counter = handle ? dynamic_cast<BenchCounter*>(handle->get()) : nullptr;
    if (!counter) return luaL_error(L, "not a counter");
    lua_pushinteger(L, counter->add(static_cast<int>(lua_tointeger(L, 2))));
    return 1;
}

int handAddFree(lua_State* L)
{
    lua_pushinteger(L, addFree(static_cast<int>(lua_tointeger(L, 1)), static_cast<int>(lua_tointeger(L, 2))));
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
};

void runLoop(benchmark::State& state, const char* loop, const char* function)
{
    ScriptEngine engine;
    for (auto _ : state)
        engine.run(loop, function);
    state.SetItemsProcessed(state.iterations() * CallsPerRun);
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
} // namespace

BENCHMARK(BM_BoundMemberCall);
BENCHMARK(BM_HandWrittenMemberCall);
BENCHMARK(BM_BoundFreeCall);
BENCHMARK(BM_HandWrittenFreeCall);
