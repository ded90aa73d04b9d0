#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace host::platform {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::IsEmpty;

class InvokeTest : public EngineTest {
protected:
    // Notes the game time of each call.
    std::function<void()> Note() {
        return [this] { times.push_back(engine.Time().time); };
    }

    Component& host = *engine.CreateObject("T").AddComponent<Component>();
    std::vector<double> times;
};

TEST_F(InvokeTest, RepeatsAfterTheDelayAtTheInterval) {
    const InvokeHandle handle = host.InvokeRepeating(Note(), 1.0, 0.5);
    Frames(11, 0.25);
    EXPECT_THAT(times, ElementsAre(1.0, 1.5, 2.0, 2.5));

    host.CancelInvoke(handle);
    Frames(4, 0.25);
    EXPECT_EQ(times.size(), 4u);
}

TEST_F(InvokeTest, ASingleCallRunsOnce) {
    host.Invoke(Note(), 0.5);
    Frames(8, 0.25);
    EXPECT_THAT(times, ElementsAre(0.5));
}

TEST_F(InvokeTest, ALongFrameCatchesUpOnEveryInterval) {
    engine.SetMaximumDeltaTime(2);
    host.InvokeRepeating(Note(), 0.5, 0.5);
    engine.RunFrame(1.6);
    EXPECT_THAT(times, ElementsAre(1.6, 1.6, 1.6));
    engine.RunFrame(0.4);
    EXPECT_EQ(times.size(), 4u);
}

TEST_F(InvokeTest, FramesOfOneSixtiethStillCallOnTime) {
    host.InvokeRepeating(Note(), 1.0, 1.0);
    Frames(180, 1.0 / 60);
    EXPECT_THAT(times, ElementsAre(DoubleNear(1, 1e-9), DoubleNear(2, 1e-9), DoubleNear(3, 1e-9)));
}

TEST_F(InvokeTest, ACallCanCancelItself) {
    InvokeHandle handle;
    handle = host.InvokeRepeating(
        [&] {
            times.push_back(engine.Time().time);
            host.CancelInvoke(handle);
        },
        0, 0.1);
    engine.SetMaximumDeltaTime(1);
    engine.RunFrame(1);  // a long frame would catch up ten times
    Frames(3, 0.1);
    EXPECT_THAT(times, ElementsAre(1.0));
}

TEST_F(InvokeTest, CallsEndWithTheComponent) {
    SceneObject& parent = engine.CreateObject("P");
    auto* own = parent.AddComponent<Component>();
    auto* childs = engine.CreateObject("C", &parent).AddComponent<Component>();
    int ownCalls = 0, childCalls = 0;
    own->InvokeRepeating([&] { ++ownCalls; }, 0.1, 0.1);
    childs->InvokeRepeating([&] { ++childCalls; }, 0.1, 0.1);
    childs->Invoke([&] { childCalls += 100; }, 0.9);
    Frames(2, 0.1);

    engine.Destroy(*own);
    engine.RunFrame(0.1);  // still called in the frame of the destruction
    Frames(2, 0.1);
    EXPECT_EQ(ownCalls, 3);

    engine.Destroy(parent);
    engine.RunFrame(0.1);
    Frames(3, 0.1);
    EXPECT_EQ(childCalls, 6);
}

}  // namespace
}  // namespace host::platform
