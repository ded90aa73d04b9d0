// UIListener reporting its control's changes to script functions.
#include "script/UIListener.h"

#include <gtest/gtest.h>

#include "platform/controls/Dropdown.h"
#include "platform/controls/InputField.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/Slider.h"
#include "platform/controls/Toggle.h"
#include "platform/lua/LuaError.h"
#include "platform/ui/UIRect.h"
#include "support/ScriptFixture.h"

namespace host {
namespace {

using namespace platform;

class UIListenerTest : public test::ScriptFixture {
protected:
    UIListenerTest() {
        SetGlobal("go", &go);
        Run(R"(
            calls = {}
            function note(what)
                return function(a, b) calls[#calls + 1] = what .. ':' .. tostring(a) .. ':' .. tostring(b and b.n) end
            end)");
    }

    std::string Calls() { return Eval<std::string>("table.concat(calls, ' ')"); }

    SceneObject& go = CreateUIObject(engine, "Control");
};

TEST_F(UIListenerTest, ReportsTheFirstControlInTheOrderOnly) {
    auto* slider = go.AddComponent<Slider>();
    auto* toggle = go.AddComponent<Toggle>();
    Run("local l = UIListener.Get(go, {n = 1}); l.onChange = note('change')");
    engine.RunFrame(0.1);
    toggle->SetIsOn(true);
    slider->SetValue(0.5f);
    EXPECT_EQ(Calls(), "change:0.5:1") << "the slider, not the toggle";
}

TEST_F(UIListenerTest, EachControlReportsItsValueThenTheData) {
    const struct {
        const char* name;
        void (*add)(SceneObject&);
        void (*change)(SceneObject&);
        const char* expected;
    } cases[] = {
        {"toggle", [](SceneObject& o) { o.AddComponent<Toggle>(); },
         [](SceneObject& o) { o.GetComponent<Toggle>()->SetIsOn(true); }, "change:true:4"},
        {"dropdown",
         [](SceneObject& o) {
             auto* d = o.AddComponent<Dropdown>();
             d->AddOption("a");
             d->AddOption("b");
         },
         [](SceneObject& o) { o.GetComponent<Dropdown>()->SetValue(1); }, "change:1:4"},
        {"text field", [](SceneObject& o) { o.AddComponent<InputField>(); },
         [](SceneObject& o) { o.GetComponent<InputField>()->SetText("hey"); }, "change:hey:4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& object = CreateUIObject(engine, c.name);
        c.add(object);
        SetGlobal("target", &object);
        Run("calls = {}; UIListener.Get(target, {n = 4}).onChange = note('change')");
        engine.RunFrame(0.1);
        c.change(object);
        EXPECT_EQ(Calls(), c.expected);
    }
}

TEST_F(UIListenerTest, AScrollViewReportsItsNormalisedPositionAsAVector) {
    auto* scroll = go.AddComponent<ScrollView>();
    SceneObject& content = CreateUIObject(engine, "Content", &go);
    static_cast<UIRect&>(content.GetTransform()).sizeDelta = {100, 300};
    scroll->content = static_cast<UIRect*>(&content.GetTransform());
    Run(R"(UIListener.Get(go, 'd').onChange = function(p, d) calls[#calls + 1] = p.x .. ',' .. p.y .. ':' .. d end)");
    engine.RunFrame(0.1);
    scroll->SetNormalizedPosition({0, 0.25f});
    EXPECT_EQ(Calls(), "0,0.25:d");
}

TEST_F(UIListenerTest, ATextFieldReportsOnlyWhatHadAFunctionAtTheStart) {
    auto* field = go.AddComponent<InputField>();
    Run("listener = UIListener.Get(go, {n = 2}); listener.onChange = note('change')");
    engine.RunFrame(0.1);
    Run("listener.onSubmit = note('submit')");
    field->OnSelect();
    field->OnTextInput("ok");
    field->OnKey(Key::Enter);
    EXPECT_EQ(Calls(), "change:ok:2") << "onSubmit was set after the start";

    SceneObject& other = CreateUIObject(engine, "Other");
    auto* second = other.AddComponent<InputField>();
    SetGlobal("other", &other);
    Run("calls = {}; UIListener.Get(other, {n = 3}).onSubmit = note('submit')");
    engine.RunFrame(0.1);
    second->OnSelect();
    second->OnTextInput("done");
    second->OnKey(Key::Enter);
    EXPECT_EQ(Calls(), "submit:done:3");
}

TEST_F(UIListenerTest, AFunctionClearedLaterIsNotCalledAndDestructionUnbinds) {
    auto* toggle = go.AddComponent<Toggle>();
    Run("listener = UIListener.Get(go); listener.onChange = note('change')");
    engine.RunFrame(0.1);
    Run("listener.onChange = nil");
    toggle->SetIsOn(true);
    Run("listener.onChange = note('again')");
    toggle->SetIsOn(false);
    EXPECT_EQ(Calls(), "again:false:nil") << "a control reports to the function set at the event";

    Run("held = setmetatable({listener.onChange}, {__mode = 'v'})");
    engine.Destroy(*go.GetComponent<UIListener>());
    engine.RunFrame(0.1);
    toggle->SetIsOn(true);
    EXPECT_EQ(Calls(), "again:false:nil");
    EXPECT_EQ(Eval<int>("(function() collectgarbage(); collectgarbage(); return #held end)()"), 0);
}

TEST_F(UIListenerTest, AHandlerMayDestroyTheObjectAndAnErrorReachesTheCaller) {
    auto* slider = go.AddComponent<Slider>();
    Ref<Slider> alive = slider;
    Run(R"(UIListener.Get(go).onChange = function(v) calls[#calls + 1] = v; SceneObject.Destroy(go) end)");
    engine.RunFrame(0.1);
    slider->SetValue(1);
    slider->SetValue(0.5f);  // still there until the frame ends
    engine.RunFrame(0.1);
    EXPECT_FALSE(alive);
    EXPECT_EQ(Calls(), "1 0.5");

    SceneObject& failing = CreateUIObject(engine, "Failing");
    auto* toggle = failing.AddComponent<Toggle>();
    SetGlobal("failing", &failing);
    Run("UIListener.Get(failing).onChange = function() error('boom') end");
    engine.RunFrame(0.1);
    EXPECT_THROW(toggle->SetIsOn(true), lua::LuaError);
    EXPECT_TRUE(toggle->IsOn()) << "the change stands; only the report failed";
}

}  // namespace
}  // namespace host
