// The binding's costs against the raw Lua C API doing the same work: a bound
// method called from a script against a hand-written lua_CFunction, and a
// script function called from C++ through a handle against lua_pcall.
#include "Ratio.h"

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/lua/ClassBinder.h"
#include "platform/lua/LuaState.h"
#include "platform/lua/ObjectBox.h"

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
        state.DoString("function bound(n) local c = counter for i = 1, n do c:Add(1) end end\n"
                       "function hand(n) local c, add = counter, HandAdd for i = 1, n do add(c, 1) end end\n"
                       "function plus(a) return a + 1 end",
                       "=bench");
    }

    platform::Engine engine{nullptr};
    lua::LuaState state;
    Counter* counter = nullptr;
};

Script& TheScript() {
    static Script script;
    return script;
}

void BoundMethod(benchmark::State& state) {
    auto function = TheScript().state.GetFunction("bound");
    for (auto _ : state) function.Call(kCalls);
}

void HandWrittenFunction(benchmark::State& state) {
    auto function = TheScript().state.GetFunction("hand");
    for (auto _ : state) function.Call(kCalls);
}

void HandleCall(benchmark::State& state) {
    auto function = TheScript().state.GetFunction("plus");
    double sum = 0;
    for (auto _ : state) sum += function.Call<double>(1.0);
    benchmark::DoNotOptimize(sum);
}

void RawPcall(benchmark::State& state) {
    lua_State* L = TheScript().state.L();
    lua_getglobal(L, "plus");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    double sum = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushnumber(L, 1.0);
        if (lua_pcall(L, 1, 1, 0) != 0) state.SkipWithError("script error");
        sum += lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    benchmark::DoNotOptimize(sum);
}

BENCHMARK(BoundMethod)->Name("bound method x10M")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HandWrittenFunction)->Name("hand-written lua_CFunction x10M")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HandleCall)->Name("LuaFunction.Call")->UseRealTime();
BENCHMARK(RawPcall)->Name("lua_pcall")->UseRealTime();
const bool comparedMethods = Ratio::Compare("bound method x10M", "hand-written lua_CFunction x10M");
const bool comparedHandles = Ratio::Compare("LuaFunction.Call", "lua_pcall");

}  // namespace
}  // namespace host::bench
