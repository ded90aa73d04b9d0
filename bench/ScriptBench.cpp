// The binding's costs against the raw Lua C API doing the same work: a bound
// method called from a script against a hand-written lua_CFunction, a
// script function called from C++ through a handle against lua_pcall, and a
// call by dotted name through Util against looking the name up and calling
// it by hand.
#include "ExampleHost.h"
#include "Ratio.h"

#include "platform/lua/ClassBinder.h"
#include "platform/lua/LuaState.h"
#include "platform/lua/ObjectBox.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "script/LuaManager.h"
#include "util/Util.h"

#include <benchmark/benchmark.h>

#include <string>

namespace host::bench {

class Counter : public platform::Component {
    HOST_OBJECT(Counter, platform::Component)

public:
    int Add(int v) { return total += v; }
    int total = 0;
};

HOST_DESCRIBE(Counter) { type.Method<&Counter::Add>("Add"); }

namespace {

namespace lua = platform::lua;
constexpr int kCalls = 10'000'000;
constexpr int kWarmUp = 100'000;  // so that the timed loop runs compiled code

// The same checks and call as the bound method, written by hand: self is a
// reference of the counter's class (its metatable is upvalue 1), the
// argument a whole number.
int HandAdd(lua_State* L) {
    auto* box = static_cast<lua::ObjectBox*>(lua_touserdata(L, 1));
    if (!box || !lua_getmetatable(L, 1) || !lua_rawequal(L, -1, lua_upvalueindex(1)))
        return luaL_error(L, "bad self");
    lua_pop(L, 1);
    auto* counter = static_cast<Counter*>(box->ref.Get());
    if (!counter) return luaL_error(L, "destroyed");
    if (lua_type(L, 2) != LUA_TNUMBER) return luaL_error(L, "bad argument");
    lua_pushnumber(L, counter->Add(static_cast<int>(lua_tointeger(L, 2))));
    return 1;
}

struct Script {
    Script() {
        lua::BindClasses(state, [](const std::string& name) -> const std::string& { return name; });
        counter = engine.CreateObject("counter").AddComponent<Counter>();
        lua_State* L = state.L();
        lua::Push(L, counter);
        lua_setglobal(L, "counter");
        lua::Push(L, counter);
        lua_getmetatable(L, -1);
        lua_pushcclosure(L, &HandAdd, 1);
        lua_setglobal(L, "HandAdd");
        lua_pop(L, 1);
        // Both loops take the function once, so that they differ only in it.
        state.DoString("function bound(n) local c, add = counter, counter.Add for i = 1, n do add(c, 1) end end\n"
                       "function hand(n) local c, add = counter, HandAdd for i = 1, n do add(c, 1) end end\n"
                       "function plus(a) return a + 1 end",
                       "=bench");
    }

    platform::Engine engine{nullptr};
    lua::LuaState state;
    Counter* counter = nullptr;
};

void BoundMethod(benchmark::State& state) {
    Script script;
    auto function = script.state.GetFunction("bound");
    function.Call(kWarmUp);
    for (auto _ : state) function.Call(kCalls);
}

void HandWrittenFunction(benchmark::State& state) {
    Script script;
    auto function = script.state.GetFunction("hand");
    function.Call(kWarmUp);
    for (auto _ : state) function.Call(kCalls);
}

void HandleCall(benchmark::State& state) {
    Script script;
    auto function = script.state.GetFunction("plus");
    double sum = 0;
    for (auto _ : state) sum += function.Call<double>(1.0);
    benchmark::DoNotOptimize(sum);
}

// Reads the result as a number only when it is one, as the handle does; a
// bare lua_tonumber would also take a table for 0.
void RawPcall(benchmark::State& state) {
    Script script;
    lua_State* L = script.state.L();
    lua_getglobal(L, "plus");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    double sum = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushnumber(L, 1.0);
        if (lua_pcall(L, 1, 1, 0) != 0 || lua_type(L, -1) != LUA_TNUMBER) state.SkipWithError("script error");
        sum += lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    benchmark::DoNotOptimize(sum);
}

// The example host with the function "sdk_mgr.message".
struct Host : ExampleHost {
    Host() {
        lua->luaState->DoString("sdk_mgr = {} function sdk_mgr.message(kind, text) received = #kind + #text end",
                                "=bench");
    }
};

void CallByName(benchmark::State& state) {
    Host host;
    for (auto _ : state) Util::CallLuaFunction("sdk_mgr.message", "login", "ok");
}

// Checks what it found before going on, as the lookup by name does:
// indexing a missing table outside a protected call ends the process, and
// calling a missing function is an error rather than a logged miss.
void RawLookupAndCall(benchmark::State& state) {
    Host host;
    lua_State* L = host.lua->luaState->L();
    for (auto _ : state) {
        lua_getglobal(L, "sdk_mgr");
        if (lua_type(L, -1) != LUA_TTABLE) state.SkipWithError("no table");
        lua_getfield(L, -1, "message");
        if (lua_type(L, -1) != LUA_TFUNCTION) state.SkipWithError("no function");
        lua_pushstring(L, "login");
        lua_pushstring(L, "ok");
        if (lua_pcall(L, 2, 0, 0) != 0) state.SkipWithError("script error");
        lua_pop(L, 1);
    }
}

BENCHMARK(BoundMethod)->Name("bound method x10M")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HandWrittenFunction)->Name("hand-written lua_CFunction x10M")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HandleCall)->Name("LuaFunction.Call")->UseRealTime();
BENCHMARK(RawPcall)->Name("lua_pcall")->UseRealTime();
BENCHMARK(CallByName)->Name("Util.CallLuaFunction by name")->UseRealTime();
BENCHMARK(RawLookupAndCall)->Name("lua_getglobal+getfield+pcall")->UseRealTime();
const bool comparedMethods = Ratio::Compare("bound method x10M", "hand-written lua_CFunction x10M");
const bool comparedHandles = Ratio::Compare("LuaFunction.Call", "lua_pcall");
const bool comparedByName = Ratio::Compare("Util.CallLuaFunction by name", "lua_getglobal+getfield+pcall");

}  // namespace
}  // namespace host::bench
