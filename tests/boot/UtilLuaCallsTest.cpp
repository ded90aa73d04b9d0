// Util's calls into the running scripts of a booted host.
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/BootedHostFixture.h"
#include "core/Mediator.h"
#include "platform/lua/LuaError.h"
#include "platform/lua/LuaRef.h"
#include "script/LuaManager.h"
#include "util/Util.h"

namespace host {
namespace {

using testing::HasSubstr;

// Calls by name reach the functions of the registered script host.
class UtilLuaCallsTest : public test::BootedHostFixture {
protected:
    void SetUp() override {
        BootedHostFixture::SetUp();
        Boot();
        state = Facade().GetManager<LuaManager>()->luaState.get();
        Run(R"(
            calls = {}
            rec = {}
            function rec.note(...)
                local parts = {}
                for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
                calls[#calls + 1] = table.concat(parts, ',') .. '#' .. select('#', ...)
            end
            function rec.double(n) return n * 2 end
            function rec.nothing() end
            function rec.nilFirst() return nil, 'second' end
            function rec.fail() error('script broke') end
            lang_mgr = {get_one = function(key, n) return key .. '=' .. n end}
        )");
    }

    void Run(const std::string& chunk) { state->DoString(chunk, "=test"); }
    std::string Calls() {
        Run("function probe() return table.concat(calls, ' ') end");
        return state->GetFunction("probe").Call<std::string>();
    }

    platform::lua::LuaState* state = nullptr;
};

TEST_F(UtilLuaCallsTest, ArgumentsArriveInOrderForEveryArity) {
    const struct {
        std::function<void()> call;
        std::string recorded;
    } cases[] = {
        {[] { Util::CallLuaFunction("rec.note"); }, "#0"},
        {[] { Util::CallLuaFunction("rec.note", "a"); }, "a#1"},
        {[] { Util::CallLuaFunction("rec.note", "a", 2); }, "a,2#2"},
        {[] { Util::CallLuaFunction("rec.note", "a", 2, true); }, "a,2,true#3"},
        {[] { Util::CallLuaFunction("rec.note", std::string("\0bytes", 6)); }, std::string("\0bytes#1", 8)},
    };
    for (auto& c : cases) {
        Run("calls = {}");
        c.call();
        EXPECT_EQ(Calls(), c.recorded);
    }
}

TEST_F(UtilLuaCallsTest, InvokeGivesTheFirstResult) {
    EXPECT_EQ(Util::InvokeLuaFunction<std::string>("lang_mgr.get_one", "title", 3), "title=3");
    EXPECT_EQ(Util::InvokeLuaFunction<int>("rec.double", 21), 42);
}

TEST_F(UtilLuaCallsTest, ANilOrNoResultGivesTheDefault) {
    for (const char* name : {"rec.nothing", "rec.nilFirst"}) {
        EXPECT_EQ(Util::InvokeLuaFunction<std::string>(name), "") << name;
        EXPECT_EQ(Util::InvokeLuaFunction<int>(name), 0) << name;
        EXPECT_EQ(Util::InvokeLuaFunction<bool>(name), false) << name;
    }
    EXPECT_FALSE(log->Contains("not exists"));
}

TEST_F(UtilLuaCallsTest, AMissingFunctionIsLoggedAndSkipped) {
    Util::CallLuaFunction("rec.none", 1);
    EXPECT_EQ(Util::InvokeLuaFunction<std::string>("nothing.here", "k", 1), "");
    EXPECT_EQ(Calls(), "");
    EXPECT_TRUE(log->Contains("Lua function rec.none not exists"));
    EXPECT_TRUE(log->Contains("Lua function nothing.here not exists"));
}

TEST_F(UtilLuaCallsTest, WithoutTheScriptHostNothingIsCalled) {
    Facade().RemoveManager<LuaManager>();  // its state lives until the end of the frame
    Util::CallLuaFunction("rec.note", "a");
    EXPECT_EQ(Util::InvokeLuaFunction<std::string>("lang_mgr.get_one", "title", 3), "");
    EXPECT_EQ(Util::InvokeLuaFunction<int>("rec.double", 1), 0);
    EXPECT_EQ(Calls(), "");
    EXPECT_FALSE(log->Contains("not exists"));
}

TEST_F(UtilLuaCallsTest, ScriptErrorsReachTheCaller) {
    EXPECT_THROW(Util::CallLuaFunction("rec.fail"), platform::lua::LuaError);
    EXPECT_THROW(Util::InvokeLuaFunction<int>("lang_mgr.get_one", "k", 1), platform::lua::LuaError)
        << "a result of the wrong kind";
}

TEST_F(UtilLuaCallsTest, ScriptsCallByNameToo) {
    Run(R"(
        Util.CallLuaFunction('rec.note', 'x', 1)
        Util.CallLuaFunction('rec.none')
        got = Util.InvokeLuaFunction('lang_mgr.get_one', 'k', 2)
        missing = Util.InvokeLuaFunction('nothing.here', 1)
        ok, err = pcall(Util.CallLuaFunction, 'rec.fail')
    )");
    Run("function probe() return got .. ' ' .. tostring(missing) .. ' ' .. tostring(ok) .. ' ' .. err end");
    const auto result = state->GetFunction("probe").Call<std::string>();
    EXPECT_THAT(result, HasSubstr("k=2 nil false"));
    EXPECT_THAT(result, HasSubstr("script broke"));
    EXPECT_EQ(Calls(), "x,1#2");
}

// Records the notifications scripts send.
class Listener : public Mediator {
public:
    Listener() : Mediator("Listener", nullptr) {}
    std::vector<std::string> ListNotificationInterests() const override { return {"Probe"}; }
    void HandleNotification(const Notification& n) override {
        bodies.push_back(n.Body().has_value() ? std::any_cast<platform::lua::LuaRef>(n.Body()) : platform::lua::LuaRef());
        types.push_back(n.Type());
    }
    std::vector<platform::lua::LuaRef> bodies;
    std::vector<std::string> types;
};

TEST_F(UtilLuaCallsTest, ScriptsReachTheFacade) {
    auto listener = std::make_shared<Listener>();
    Facade().RegisterMediator(listener);
    Run(R"(
        AppFacade.SendNotification('Probe')
        body = {n = 1}
        AppFacade.SendNotification('Probe', body)
        AppFacade.SendNotification('Probe', body, 'kind')
        function probe()
            return AppFacade.GetManager('LuaManager') == LuaHelper.GetLayerManager().gameObject:GetComponent('LuaManager')
                and AppFacade.GetManager('NoManager') == nil and AppFacade.MainObject.name
        end
    )");
    EXPECT_EQ(state->GetFunction("probe").Call<std::string>(), Host().Name());
    ASSERT_EQ(listener->bodies.size(), 3u);
    EXPECT_FALSE(listener->bodies[0]);
    lua_getglobal(state->L(), "body");
    EXPECT_EQ(lua_topointer(state->L(), -1), (listener->bodies[1].Push(state->L()), lua_topointer(state->L(), -1)));
    lua_pop(state->L(), 2);
    EXPECT_EQ(listener->types, (std::vector<std::string>{"", "", "kind"}));
}

}  // namespace
}  // namespace host
