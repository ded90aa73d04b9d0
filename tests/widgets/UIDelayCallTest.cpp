/*
 * Drives a one-shot timer component from Lua. The script function arm gets the object's call
 * through UIDelayCall.Get and sets its delay, its data and a callback that appends the data's
 * number to the table calls. The tests then pass time in frames and count the entries.
 */
#include "widgets/UIDelayCall.h"

#include <gtest/gtest.h>

#include "platform/scene/SceneObject.h"
#include "platform/ui/UIRect.h"
#include "support/ScriptFixture.h"

namespace host {
namespace {

class UIDelayCallTest : public test::ScriptFixture {
protected:
    UIDelayCallTest() {
        SetGlobal("go", &object);
        // The data holds the number the next entry would have, so a call armed while the table is
        // empty records 1.
        Run(R"(
            calls = {}
            function arm(delay)
                local call = UIDelayCall.Get(go)
                call.delayTime = delay
                call.data = {n = #calls + 1}
                call.onFinish = function(d) calls[#calls + 1] = d.n end
                return call
            end
        )");
    }

    int Calls() { return Eval<int>("#calls"); }

    platform::SceneObject& object = platform::CreateUIObject(engine, "Timer");
};

TEST_F(UIDelayCallTest, FiresOnceOnRealTimeEvenWhileTheGameIsPaused) {
    Run("arm(0.5)");
    // Scaled time now stands still, so only real time can bring the call about.
    engine.SetTimeScale(0);
    engine.RunFrame(0.25);
    EXPECT_EQ(Calls(), 0);
    engine.RunFrame(0.25);  // 0.5 s of real time: the first tick that reaches it
    ASSERT_EQ(Calls(), 1);
    EXPECT_EQ(Eval<int>("calls[1]"), 1) << "with the data set";
    EXPECT_FALSE(object.GetComponent<UIDelayCall>()->Enabled());
    // Another 1.25 s would be enough for two more calls if the 0.5 s delay repeated.
    Frames(5, 0.25);
    EXPECT_EQ(Calls(), 1) << "once per Get";
}

TEST_F(UIDelayCallTest, GetReusesAndEnablesTheObjectsCall) {
    Run("first = arm(0.2)");
    engine.RunFrame(0.25);
    ASSERT_EQ(Calls(), 1);
    Run("again = arm(1)");
    EXPECT_TRUE(Eval<bool>("first == again"));
    EXPECT_TRUE(Eval<bool>("UIDelayCall.Get(go.transform) == again")) << "a component leads to its object";
    EXPECT_EQ(object.GetComponents<UIDelayCall>().size(), 1u);
    EXPECT_TRUE(object.GetComponent<UIDelayCall>()->Enabled());
    // Three frames make 0.75 s of the new 1 s delay. If the 0.25 s from the first run still
    // counted, the call would already come here.
    Frames(3, 0.25);
    EXPECT_EQ(Calls(), 1);
    engine.RunFrame(0.25);
    EXPECT_EQ(Calls(), 2);
    EXPECT_TRUE(Eval<bool>("UIDelayCall.Get(nil) == nil"));
}

TEST_F(UIDelayCallTest, WithoutAFunctionOnlyDisablesItself) {
    Run("UIDelayCall.Get(go).delayTime = 0.1");
    engine.RunFrame(0.25);
    EXPECT_FALSE(object.GetComponent<UIDelayCall>()->Enabled());
}

TEST_F(UIDelayCallTest, AFailingFunctionLeavesTheCallDisabled) {
    Run("local call = UIDelayCall.Get(go); call.delayTime = 0.1; call.onFinish = function() error('boom') end");
    // The script error must not escape from RunFrame, nor keep the component from being disabled.
    EXPECT_NO_THROW(Frames(3, 0.25));
    EXPECT_FALSE(object.GetComponent<UIDelayCall>()->Enabled());
}

}  // namespace
}  // namespace host
