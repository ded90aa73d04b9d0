// The script binding on components: where the two meet.
#include <map>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ScriptFixture.h"
#include "platform/scene/Component.h"
#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/lua/ClassBinder.h"
#include "platform/lua/LuaError.h"
#include "platform/lua/LuaFunction.h"
#include "platform/lua/LuaState.h"
#include "platform/lua/TypeBuilder.h"

namespace host::platform {
namespace {

using lua::LuaError;
using lua::LuaFunction;
using testing::HasSubstr;

// A component with one member of every kind the binding moves.
class Gadget : public Component {
    HOST_OBJECT(Gadget, Component)

public:
    int count = 0;
    double ratio = 0.5;
    std::string label = "plain";
    Vec2 offset;
    Color tint;
    LuaFunction onPoke;
    std::function<int(int)> transform;
    Gadget* partner = nullptr;

    int Add(int a, int b) const { return a + b; }
    std::string Greet(const std::string& who) { return label + " " + who; }
    void Fail(const std::string& why) { throw std::runtime_error(why); }
    Gadget* Partner() const { return partner; }
    void SetPartner(Gadget* g) { partner = g; }
    Vec2 Scaled(Vec2 v, float by) const { return {v.x * by, v.y * by}; }
    int Doubled() const { return count * 2; }
    void Poke() {
        if (onPoke) onPoke.Call(this, count);
    }
    int Apply(int v) const { return transform(v); }
    std::string Kind() const { return "gadget"; }

    static int Sum(int a, int b) { return a + b; }
    static int Sum3(int a, int b, int c) { return a + b + c; }
    static inline int sLevel = 3;
};

HOST_DESCRIBE_UNREGISTERED(Gadget) {
    type.Field("count", &Gadget::count)
        .Field("ratio", &Gadget::ratio)
        .Field("label", &Gadget::label)
        .Field("offset", &Gadget::offset)
        .Field("tint", &Gadget::tint)
        .Field("onPoke", &Gadget::onPoke)
        .Field("transform", &Gadget::transform)
        .Property("doubled", &Gadget::Doubled)
        .Method<&Gadget::Add>("Add")
        .Method<&Gadget::Greet>("Greet")
        .Method<&Gadget::Fail>("Fail")
        .Method<&Gadget::Partner>("Partner")
        .Method<&Gadget::SetPartner>("SetPartner")
        .Method<&Gadget::Scaled>("Scaled")
        .Method<&Gadget::Poke>("Poke")
        .Method<&Gadget::Apply>("Apply")
        .Method<&Gadget::Kind>("Kind")
        .Static<&Gadget::Sum, &Gadget::Sum3>("Sum")
        .StaticField("level", &Gadget::sLevel);
}

// A subclass that replaces one method and inherits the rest.
class Widget : public Gadget {
    HOST_OBJECT(Widget, Gadget)

public:
    std::string Kind() const { return "widget"; }
};

HOST_DESCRIBE_UNREGISTERED(Widget) { type.Method<&Widget::Kind>("Kind"); }

class BindingTest : public test::ScriptFixture {
protected:
    BindingTest() : ScriptFixture({Gadget::StaticType(), Widget::StaticType()}) {
        gadget = engine.CreateObject("thing").AddComponent<Gadget>();
        SetGlobal("g", gadget);
    }

    Gadget* gadget = nullptr;
};

// A script's print goes into the log as Lua's own would write the line, in
// its place among the host's lines.
TEST_F(BindingTest, PrintWritesItsLineIntoTheLog) {
    ScopedCapture capture;
    Log::Info("before");
    Run("print('a', 1, nil, true, setmetatable({}, {__tostring = function() return 'table!' end}))");
    Log::Info("after");
    EXPECT_EQ(capture->Texts(), (std::vector<std::string>{"before", "a\t1\tnil\ttrue\ttable!", "after"}));
    EXPECT_THAT(state.ErrorOf("print(setmetatable({}, {__tostring = function() return {} end}))"),
                testing::HasSubstr("'tostring' must return a string to 'print'"));
}

TEST_F(BindingTest, MethodsFieldsAndPropertiesReachTheObject) {
    EXPECT_EQ(Eval<int>("g:Add(2, 3)"), 5);
    state.DoString("g.count = 7; g.label = 'shiny'; g.offset = {x = 1, y = 2}; g.tint = {r = 1, g = 0, b = 0}", "=t");
    EXPECT_EQ(gadget->count, 7);
    EXPECT_EQ(gadget->label, "shiny");
    EXPECT_EQ(gadget->offset, (Vec2{1, 2}));
    EXPECT_EQ(gadget->tint, (Color{1, 0, 0, 1}));
    EXPECT_EQ(Eval<std::string>("g:Greet('you')"), "shiny you");
    EXPECT_EQ(Eval<int>("g.doubled"), 14);
    EXPECT_EQ(Eval<double>("g.ratio"), 0.5);
    EXPECT_EQ(Eval<Vec2>("g:Scaled({x = 1, y = 2}, 3)"), (Vec2{3, 6}));
    EXPECT_EQ(Eval<std::string>("g.gameObject.name"), "thing") << "inherited properties";
    EXPECT_EQ(Eval<int>("Gadget.Sum(1, 2)") + Eval<int>("Gadget.Sum(1, 2, 3)"), 9) << "overloads by arity";
    state.DoString("Gadget.level = Gadget.level + 1", "=t");
    EXPECT_EQ(Gadget::sLevel, 4);
}

// Scripts write vectors and colours as tables with named fields or as the
// arrays templates use.
TEST_F(BindingTest, VectorsAndColoursTakeFieldsOrArrays) {
    const struct {
        const char* chunk;
        Vec2 offset;
        Color tint;
        platform::Vec3 position;
    } cases[] = {
        {"g.offset = {x = 1, y = 2}; g.tint = {r = 1, g = 0.5, b = 0}; t.localPosition = {x = 4, y = 5, z = 6}", {1, 2},
         {1, 0.5f, 0, 1}, {4, 5, 6}},
        {"g.offset = {1, 2}; g.tint = {1, 0.5, 0}; t.localPosition = {4, 5, 6}", {1, 2}, {1, 0.5f, 0, 1},
         {4, 5, 6}},
        {"g.offset = {3, 4}; g.tint = {0, 0, 1, 0.25}; t.localPosition = {7, 8}", {3, 4}, {0, 0, 1, 0.25f},
         {7, 8, 0}},
    };
    SetGlobal("t", &gadget->Owner().GetTransform());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chunk);
        Run(c.chunk);
        EXPECT_EQ(gadget->offset, c.offset);
        EXPECT_EQ(gadget->tint, c.tint);
        EXPECT_EQ(gadget->Owner().GetTransform().LocalPosition(), c.position);
    }
    EXPECT_THAT(ErrorOf("g.offset = {1}"), HasSubstr("(Vector2 with a number 'y' expected, got table)"));
    EXPECT_THAT(ErrorOf("g.tint = {1, 0, 'blue'}"), HasSubstr("(Color with a number 'b' expected, got table)"));
}

TEST_F(BindingTest, WrongUseRaisesAnErrorNamingTheFunction) {
    const struct {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"g:Add('x', 1)", "bad argument #1 to 'Gadget.Add' (integer expected, got string)"},
        {"g:Add(1.5, 1)", "bad argument #1 to 'Gadget.Add' (integer expected, got number)"},
        {"g:Add(1)", "bad argument #2 to 'Gadget.Add' (integer expected, got no value)"},
        {"g.Add(1, 2)", "bad self to 'Gadget.Add' (Gadget expected, got number)"},
        {"g:SetPartner(g.gameObject)", "bad argument #1 to 'Gadget.SetPartner' (Gadget expected, got SceneObject)"},
        {"g:Scaled({x = 1}, 2)", "(Vector2 with a number 'y' expected, got table)"},
        {"g.count = 'many'", "bad value for 'Gadget.count' (integer expected, got string)"},
        {"Gadget.level = {}", "bad value for 'Gadget.level' (integer expected, got table)"},
        {"g.doubled = 3", "Gadget.doubled is read-only"},
        {"local x = g.missing", "Gadget has no member 'missing'"},
        {"g:Fail('out of gears')", "out of gears"},
        {"Gadget.Sum(1)", "no form of 'Gadget.Sum' takes 1 arguments"},
    };
    for (auto& c : cases) EXPECT_THAT(ErrorOf(c.chunk), HasSubstr(c.error)) << c.chunk;
}

TEST_F(BindingTest, AnObjectIsOneScriptValueAndReadsAsDestroyedWhenGone) {
    Gadget* other = engine.CreateObject("other").AddComponent<Gadget>();
    gadget->partner = other;
    EXPECT_TRUE(Eval<bool>("rawequal(g:Partner(), g:Partner())"));
    EXPECT_TRUE(Eval<bool>("g:Partner() ~= g"));
    state.DoString("kept = g:Partner()", "=t");
    engine.Destroy(other->Owner());
    engine.RunFrame(0.1);
    gadget->partner = nullptr;
    EXPECT_TRUE(Eval<bool>("IsNull(kept) and IsNull(nil) and not IsNull(g)"));
    EXPECT_THAT(ErrorOf("kept:Add(1, 2)"), HasSubstr("(Gadget expected, got destroyed Gadget)"));
    EXPECT_THAT(ErrorOf("local c = kept.count"), HasSubstr("got destroyed Gadget"));
}

TEST_F(BindingTest, SubclassesReplaceAndInheritMethods) {
    SetGlobal("w", engine.CreateObject("w").AddComponent<Widget>());
    EXPECT_EQ(Eval<std::string>("w:Kind() .. ' ' .. g:Kind()"), "widget gadget");
    EXPECT_EQ(Eval<int>("w:Add(4, 5)"), 9);
    state.DoString("g:SetPartner(w)", "=t");
    EXPECT_EQ(gadget->partner, Eval<Gadget*>("w")) << "a Widget is a Gadget";
}

TEST_F(BindingTest, ScriptFunctionsBecomeHandlesAndCallbacks) {
    state.DoString("g.onPoke = function(self, n) poked = n .. ' ' .. self.label end;"
                   "g.transform = function(v) return v * 10 end", "=t");
    gadget->count = 4;
    gadget->Poke();
    EXPECT_EQ(Eval<std::string>("poked"), "4 plain");
    EXPECT_EQ(gadget->Apply(3), 30);
    EXPECT_TRUE(Eval<bool>("g.transform == true")) << "a set callback reads as true";
    state.DoString("g.onPoke = nil", "=t");
    EXPECT_FALSE(gadget->onPoke);
}

TEST_F(BindingTest, ScriptErrorsComeBackWithTheirTraceback) {
    state.DoString("function inner() error('boom') end\nfunction outer() inner() end", "@errors.lua");
    const int top = lua_gettop(state.L());
    try {
        state.GetFunction("outer").Call();
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_THAT(e.what(), HasSubstr("errors.lua:1: boom"));
        EXPECT_THAT(e.what(), HasSubstr("stack traceback"));
        EXPECT_THAT(e.what(), HasSubstr("errors.lua:1: in function 'inner'"));
    }
    EXPECT_EQ(lua_gettop(state.L()), top) << "the stack is left as found";
    state.DoString("function text() return {} end", "=t");
    EXPECT_THROW(state.GetFunction("text").Call<std::string>(), LuaError) << "a result of the wrong kind";
    EXPECT_EQ(lua_gettop(state.L()), top);
}

// Calls from C++ made while a script runs (through bound functions, in
// coroutines) cannot use the handler at the bottom of the stack.
TEST_F(BindingTest, CallsFromBoundFunctionsNestAndKeepTheirTracebacks) {
    state.DoString("g.transform = function(v) if v < 0 then error('deep') end return v + 1 end\n"
                   "function outer(v) return g:Apply(v) * 2 end\n"
                   "function plain() error('flat') end",
                   "@nest.lua");
    const int top = lua_gettop(state.L());
    EXPECT_EQ(state.GetFunction("outer").Call<int>(1), 4);
    try {
        state.GetFunction("outer").Call<int>(-1);
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_THAT(e.what(), HasSubstr("nest.lua:1: deep"));
        EXPECT_THAT(e.what(), HasSubstr("nest.lua:2: in function")) << "the outer call's traceback is there too";
    }
    EXPECT_EQ(lua_gettop(state.L()), top);

    state.DoString("g.onPoke = function(self, n) poked = n end\n"
                   "local co = coroutine.create(function() g:Poke() coroutine.yield() g:Poke() end)\n"
                   "g.count = 1 coroutine.resume(co) g.count = 2 coroutine.resume(co)",
                   "=co");
    EXPECT_EQ(Eval<int>("poked"), 2);
    EXPECT_THAT(Eval<std::string>("select(2, pcall(outer, -1))"), HasSubstr("deep")) << "caught in the script";
    EXPECT_EQ(lua_gettop(state.L()), top);

    try {
        state.GetFunction("plain").Call();
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_THAT(e.what(), HasSubstr("stack traceback")) << "the bottom handler survives nested calls";
    }
}

// Finalizers run scripts from inside the collector, wherever it runs; a
// failing one must neither end the process nor lose its traceback.
TEST_F(BindingTest, AFailingFinalizerIsLoggedWithItsTraceback) {
    ScopedCapture log;
    state.DoString("g.onPoke = function() error('poke failed') end\n"
                   "local proxy = newproxy(true)\n"
                   "getmetatable(proxy).__gc = function() g:Poke() end",
                   "@finalizer.lua");
    state.Collect();
    EXPECT_THAT(log->Texts(), testing::Contains(testing::AllOf(HasSubstr("finalizer.lua:1: poke failed"),
                                                               HasSubstr("finalizer.lua:3: in function"))));
    EXPECT_EQ(state.GetFunction("tostring").Call<std::string>(1), "1") << "the state goes on";

    // The collector also runs in the middle of the host's own API calls,
    // where no host call is counted; the finalizer's call from C++ must not
    // take the bottom slot of a stack that has moved on.
    state.DoString("local proxy = newproxy(true)\n"
                   "getmetatable(proxy).__gc = function() caught = select(2, pcall(g.Poke, g)) end",
                   "@finalizer.lua");
    lua_gc(state.L(), LUA_GCCOLLECT, 0);
    EXPECT_THAT(Eval<std::string>("caught"), HasSubstr("stack traceback"));
}

// A coroutine that catches the error of a call which went through the main
// thread, then runs compiled code: the VM must know which thread runs.
TEST_F(BindingTest, ACoroutineRunsOnAfterCatchingAFailedCallback) {
    state.DoString("g.onPoke = function() error('poke failed') end\n"
                   "function churn()\n"
                   "  local co = coroutine.create(function()\n"
                   "    local s = 0\n"
                   "    for i = 1, 20000 do\n"
                   "      pcall(g.Poke, g)\n"
                   "      for j = 1, 50 do if j % 7 == 0 then s = s + 1 else s = s - 1 end end\n"
                   "    end\n"
                   "    return s\n"
                   "  end)\n"
                   "  return select(2, coroutine.resume(co))\n"
                   "end",
                   "=churn");
    EXPECT_EQ(state.GetFunction("churn").Call<int>(), -720000);
}

TEST_F(BindingTest, NamesPassThroughTheRenameTable) {
    const std::map<std::string, std::string> renamed = {{"Add", "a1"}, {"count", "c1"}, {"Sum", "s1"}};
    lua::LuaState other;
    lua::BindClasses(other, [&renamed](const std::string& name) -> const std::string& {
        auto it = renamed.find(name);
        return it == renamed.end() ? name : it->second;
    });
    lua::Push(other.L(), gadget);
    lua_setglobal(other.L(), "g");
    other.DoString("function probe() g.c1 = 2; return g:a1(g.c1, Gadget.s1(1, 1)) end", "=t");
    EXPECT_EQ(other.GetFunction("probe").Call<int>(), 4);
    EXPECT_THROW(other.DoString("g:Add(1, 2)", "=t"), LuaError);
}

TEST_F(BindingTest, HandlesEmptyWhenTheStateIsGone) {
    LuaFunction kept;
    {
        lua::LuaState brief;
        brief.DoString("function f() return 1 end", "=t");
        kept = brief.GetFunction("f");
        EXPECT_TRUE(kept);
    }
    EXPECT_FALSE(kept);
    EXPECT_THROW(kept.Call(), LuaError);
}

TEST_F(BindingTest, LookupsByNameLogTheirMisses) {
    ScopedCapture log;
    state.DoString("sdk = {mgr = {message = function(a, b) return a .. b end}}", "=t");
    EXPECT_EQ(state.GetFunction("sdk.mgr.message").Call<std::string>("x", "y"), "xy");
    for (const char* missing : {"sdk.mgr.nothing", "sdk.nothing.message", "nothing", "sdk.mgr", "sdk.mgr.message.more",
                                "sdk..mgr", "", "sdk.mgr.message."})
        EXPECT_FALSE(state.GetFunction(missing)) << missing;
    state.DoString("lazy = setmetatable({}, {__index = function(_, k) return function() return k end end})", "=t");
    EXPECT_EQ(state.GetFunction("lazy.made").Call<std::string>(), "made") << "tables answer through __index";

    // A strict-globals guard raises for unknown names; outside any script
    // call that must read as a miss, not end the process.
    state.DoString("setmetatable(_G, {__index = function(_, k) error('undeclared ' .. k, 2) end})", "=strict");
    EXPECT_FALSE(state.GetFunction("undeclared_mgr.message"));
    EXPECT_TRUE(log->Contains("undeclared undeclared_mgr"));
    EXPECT_TRUE(log->Contains("Lua function undeclared_mgr.message not exists"));
    EXPECT_THROW(state.GetTable("UndeclaredBeat"), LuaError);
    EXPECT_EQ(state.GetFunction("sdk.mgr.message").Call<std::string>("x", "y"), "xy") << "present names still read";
    EXPECT_TRUE(log->Contains("Lua function sdk.nothing.message not exists"));
    EXPECT_TRUE(log->Contains("Lua function sdk.mgr not exists"));
    EXPECT_THROW(
        {
            try {
                state.GetTable("NoBeat");
            } catch (const LuaError& e) {
                EXPECT_STREQ(e.what(), "Lua table NoBeat not exists");
                throw;
            }
        },
        LuaError);
}

TEST_F(BindingTest, FilesAndModulesComeFromTheLoader) {
    std::vector<std::string> asked;
    state.SetFileLoader([&asked](const std::string& name) -> lua::ScriptFile {
        asked.push_back(name);
        if (name == "main.lua") return {"loaded = require('ui.panel').name", {}};
        if (name == "ui/panel") return {"return {name = 'panel'}", {}};
        return {std::nullopt, "nothing for '" + name + "'"};
    });
    state.DoFile("main.lua");
    EXPECT_EQ(Eval<std::string>("loaded"), "panel");
    EXPECT_EQ(asked, (std::vector<std::string>{"main.lua", "ui/panel"}));
    // The error lists what the preloads and the loader tried, and nothing else.
    EXPECT_THAT(ErrorOf("require('no.such')"), HasSubstr("module 'no.such' not found:\n"
                                                         "\tno field package.preload['no.such']\n"
                                                         "\tnothing for 'no/such'\n"
                                                         "stack traceback:"));
    try {
        state.DoFile("absent.lua");
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_STREQ(e.what(), "cannot open absent.lua: No such file or directory");
    }
}

TEST_F(BindingTest, BeatsCallTheirHandlersInOrderAndToleranceChanges) {
    state.Start();
    state.DoString(R"(
        calls = {}
        local obj = {name = 'obj'}
        function obj.tick(self, dt) calls[#calls + 1] = self.name .. dt end
        local function late(dt)
            calls[#calls + 1] = 'late' .. dt
            UpdateBeat:Remove(obj.tick, obj)
            UpdateBeat:Add(function() calls[#calls + 1] = 'added' end)
        end
        UpdateBeat:Add(obj.tick, obj)
        UpdateBeat:Add(late)
    )", "=t");
    LuaFunction beat(state.GetTable("UpdateBeat"));
    beat.Call(1);
    beat.Call(2);
    EXPECT_EQ(Eval<std::string>("table.concat(calls, ',')"), "obj1,late1,late2,added");
}

}  // namespace
}  // namespace host::platform
