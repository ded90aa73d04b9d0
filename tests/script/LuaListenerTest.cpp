#include "script/LuaListener.h"

#include <gtest/gtest.h>

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/PointerEventData.h"
#include "support/ScriptFixture.h"

namespace host {
namespace {

class LuaListenerTest : public test::ScriptFixture {
protected:
    LuaListenerTest() : go(engine.CreateObject("button")) {
        SetGlobal("go", &go);
        Run("calls = {}; function note(what) return function(data) calls[#calls + 1] = what .. ':' .. tostring(data and data.n) end end");
    }

    std::string Calls() { return Eval<std::string>("table.concat(calls, ' ')"); }

    platform::SceneObject& go;
};

TEST_F(LuaListenerTest, GetAttachesOnceAndTheDataFormsOnlyReplaceData) {
    Run(R"(
        first = LuaListener.Get(go)
        first.onStart = note('start')
        kept = first.onStart
        again = LuaListener.Get(go.transform, {n = 2})
        last = LuaListener.Get(go, {n = 3})
    )");
    EXPECT_EQ(go.GetComponents<LuaListener>().size(), 1u);
    EXPECT_TRUE(Eval<bool>("first == again and again == last and last.onStart == kept"));
    EXPECT_EQ(Eval<int>("first.data.n"), 3);
    Run("LuaListener.Get(go, nil)");
    EXPECT_TRUE(Eval<bool>("first.data == nil"));
    EXPECT_TRUE(Eval<bool>("LuaListener.Get(nil) == nil"));
}

TEST_F(LuaListenerTest, StartAndDestructionCallTheScriptWithItsData) {
    Run(R"(
        local listener = LuaListener.Get(go, {n = 7})
        listener.onStart = note('start')
        listener.onDestroy = note('destroy')
    )");
    engine.RunFrame(0.1);
    engine.RunFrame(0.1);
    EXPECT_EQ(Calls(), "start:7") << "once, at the first frame";
    engine.Destroy(go);
    engine.RunFrame(0.1);
    EXPECT_EQ(Calls(), "start:7 destroy:7");
}

TEST_F(LuaListenerTest, DestructionLeavesNoScriptValueHeld) {
    Run(R"(
        local listener = LuaListener.Get(go, {n = 1})
        listener.onStart = function() end
        listener.onDestroy = function() end
        listener.onClick = function() end
        held = setmetatable({listener.onStart, listener.onDestroy, listener.onClick, listener.data}, {__mode = 'v'})
    )");
    Run("function alive() collectgarbage(); collectgarbage(); local n = 0 for _ in pairs(held) do n = n + 1 end return n end");
    auto count = [this] { return Eval<int>("alive()"); };
    EXPECT_EQ(count(), 4) << "the listener holds them";
    engine.Destroy(go);
    engine.RunFrame(0.1);
    EXPECT_EQ(count(), 0);
}

TEST_F(LuaListenerTest, AClickPassesTheObjectTheDataAndTheEventInThatOrder) {
    Run(R"(
        local listener = LuaListener.Get(go, {n = 4})
        listener.onClick = function(a, b, c) clicked = {a == go, b.n, c.position.x, c.button} end
    )");
    platform::PointerEventData event;
    event.position = {120, 30};
    event.button = 1;
    LuaListener::Get(&go)->OnPointerClick(event);
    EXPECT_TRUE(Eval<bool>("clicked[1]"));
    EXPECT_EQ(Eval<int>("clicked[2]"), 4);
    EXPECT_EQ(Eval<int>("clicked[3]"), 120);
    EXPECT_EQ(Eval<int>("clicked[4]"), 1);

    Run("clicked = nil; LuaListener.Get(go).onClick = nil");
    LuaListener::Get(&go)->OnPointerClick(event);  // an empty field ignores the click
    EXPECT_TRUE(Eval<bool>("clicked == nil"));
}

TEST_F(LuaListenerTest, DestructionCallsOnDestroyWhileTheOtherFunctionsAreStillHeld) {
    Run(R"(
        local listener = LuaListener.Get(go, {n = 9})
        listener.onStart = function() end
        listener.onClick = function() end
        listener.onDestroy = function(data)
            seen = {data.n, listener.onStart ~= nil, listener.onClick ~= nil, listener.data ~= nil}
        end
    )");
    engine.Destroy(go);
    engine.RunFrame(0.1);
    EXPECT_EQ(Eval<int>("seen[1]"), 9);
    EXPECT_TRUE(Eval<bool>("seen[2] and seen[3] and seen[4]"));
}

TEST_F(LuaListenerTest, HostFormsTakeAnObjectATransformOrAComponent) {
    Run("value = {n = 5}");
    lua_getglobal(state.L(), "value");
    auto data = platform::lua::LuaRef::At(state.L(), -1);
    lua_pop(state.L(), 1);
    LuaListener* listener = LuaListener::Get(&go.GetTransform(), data);
    EXPECT_EQ(listener, LuaListener::Get(&go));
    EXPECT_EQ(listener->data, data);
    EXPECT_EQ(LuaListener::Get(static_cast<platform::Component*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace host
