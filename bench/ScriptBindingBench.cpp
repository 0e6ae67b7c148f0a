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

// Registry reference of the counter's metatable in the running engine, taken on first use.
int s_counterMetatable = LUA_NOREF;

// A hand-written function must make sure that its first argument is one of our handles before it
// reads one out of the userdata (a light userdata or a file handle would be misread): the usual
// metatable comparison, the same test the engine makes.
BenchCounter* toCounter(lua_State* L)
{
    if (s_counterMetatable == LUA_NOREF) {
        lua_getglobal(L, "BenchCounter_mt");
        s_counterMetatable = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    if (lua_type(L, 1) != LUA_TUSERDATA || !lua_getmetatable(L, 1)) return nullptr;
    lua_rawgeti(L, LUA_REGISTRYINDEX, s_counterMetatable);
    const bool isCounter = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    auto* handle = isCounter ? static_cast<LuaObjectPtr*>(lua_touserdata(L, 1)) : nullptr;
    return handle ? dynamic_cast<BenchCounter*>(handle->get()) : nullptr;
}

int handAddMember(lua_State* L)
{
    BenchCounter* counter = toCounter(L);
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
        s_counterMetatable = LUA_NOREF;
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
