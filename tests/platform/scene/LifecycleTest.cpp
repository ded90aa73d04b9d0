#include <algorithm>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "platform/base/Log.h"
#include "platform/scene/Transform.h"

namespace host::platform {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;

std::vector<std::string> Names(const std::vector<std::unique_ptr<SceneObject>>& objects) {
    std::vector<std::string> names;
    for (auto& o : objects) names.push_back(o->Name());
    return names;
}

class LifecycleTest : public EngineTest {
protected:
    // A frame too short for a fixed step.
    void Frame() { engine.RunFrame(0); }
};

TEST_F(LifecycleTest, HooksRunInFrameOrder) {
    engine.CreateObject("A").AddComponent<Recorder>();
    EXPECT_THAT(TakeCalls(), ElementsAre("A.Awake", "A.OnEnable"));

    engine.RunFrame(0.02);
    EXPECT_THAT(TakeCalls(), ElementsAre("A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"));
    engine.RunFrame(0.02);
    EXPECT_THAT(TakeCalls(), ElementsAre("A.FixedUpdate", "A.Update", "A.LateUpdate"));
}

TEST_F(LifecycleTest, StartRunsOnTheFrameAfterAttach) {
    SceneObject& late = engine.CreateObject("B");
    engine.CreateObject("Spawner").AddComponent<Recorder>()->action = [b = &late](std::string_view hook) {
        if (hook == "Update" && !b->GetComponent<Recorder>()) b->AddComponent<Recorder>();
    };
    TakeCalls();

    Frame();
    EXPECT_THAT(TakeCalls(), ElementsAre("Spawner.Start", "Spawner.Update", "B.Awake", "B.OnEnable",
                                         "Spawner.LateUpdate"));
    Frame();
    EXPECT_THAT(TakeCalls(), ElementsAre("B.Start", "Spawner.Update", "B.Update", "Spawner.LateUpdate",
                                         "B.LateUpdate"));
}

TEST_F(LifecycleTest, FixedStepsFollowAnAccumulator) {
    engine.CreateObject("A").AddComponent<Recorder>();
    // Each frame adds its length; every whole 0.02 s in the total is a step,
    // the rest is carried to the next frame.
    const struct {
        double dt;
        int steps;
    } frames[] = {{0.05, 2}, {0.01, 1}, {0.015, 0}, {0.005, 1}, {0.1, 5}, {0.019, 0}};
    int total = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << engine.Time().frameCount + 1 << " of " << f.dt << " s");
        TakeCalls();
        engine.RunFrame(f.dt);
        const auto calls = TakeCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "A.FixedUpdate"), f.steps);
        total += f.steps;
        EXPECT_NEAR(engine.Time().fixedTime, total * 0.02, 1e-9);
    }
    engine.SetTimeScale(0);
    engine.RunFrame(0.05);
    EXPECT_THAT(TakeCalls(), ElementsAre("A.Update", "A.LateUpdate"));
}

TEST_F(LifecycleTest, ALongFrameCountsForAtMostTheMaximumInGameTime) {
    engine.CreateObject("A").AddComponent<Recorder>();
    engine.RunFrame(0);
    EXPECT_NEAR(engine.Time().maximumDeltaTime, 1.0 / 3, 1e-12) << "the default";
    // Limits that are whole fixed steps, so that no remainder carries over.
    struct Case {
        double maximum, dt, timeScale;
        int steps;
        double delta;
    };
    for (const auto& c : {Case{0.32, 3.0, 1, 16, 0.32}, Case{0.32, 120, 2, 32, 0.64}, Case{0.32, 0.2, 1, 10, 0.2},
                          Case{5, 3.0, 1, 150, 3.0}}) {
        SCOPED_TRACE(testing::Message() << c.dt << " s at most " << c.maximum << " s, scale " << c.timeScale);
        engine.SetMaximumDeltaTime(c.maximum);
        engine.SetTimeScale(c.timeScale);
        const FrameTime before = engine.Time();
        TakeCalls();
        engine.RunFrame(c.dt);
        const auto calls = TakeCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "A.FixedUpdate"), c.steps);
        EXPECT_NEAR(engine.Time().deltaTime, c.delta, 1e-9);
        EXPECT_NEAR(engine.Time().time - before.time, c.delta, 1e-9);
        EXPECT_EQ(engine.Time().unscaledDeltaTime, c.dt) << "unscaled time keeps the real length";
        EXPECT_NEAR(engine.Time().unscaledTime - before.unscaledTime, c.dt, 1e-9);
    }
}

TEST_F(LifecycleTest, AnErrorInEveryFrameIsWrittenOnceThenCounted) {
    platform::ScopedCapture capture;
    int failing = 47;
    engine.CreateObject("Broken").AddComponent<Recorder>()->action = [&](std::string_view hook) {
        if (hook == "Update" && failing > 0) {
            --failing;
            throw std::runtime_error("attempt to index a nil value");
        }
    };
    for (int i = 0; i < 60; ++i) engine.RunFrame(1.0 / 60);
    EXPECT_EQ(capture->Texts(),
              (std::vector<std::string>{"Update of Recorder on Broken: attempt to index a nil value",
                                        "(the error above came 46 more times, until frame 47)"}));
    failing = 1;
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(capture->Texts().back(), "Update of Recorder on Broken: attempt to index a nil value")
        << "after a pause it is a new error";
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrameWithTheChildren) {
    SceneObject& parent = engine.CreateObject("P");
    SceneObject& child = engine.CreateObject("C", &parent);
    SceneObject& grandchild = engine.CreateObject("G", &child);
    for (SceneObject* o : {&parent, &child, &grandchild}) o->AddComponent<Recorder>();
    const Ref<SceneObject> objects[] = {&parent, &child, &grandchild};
    const Ref<Recorder> childRecorder = child.GetComponent<Recorder>();
    const Ref<Transform> grandchildTransform = &grandchild.GetTransform();

    bool validAtLateUpdate = false;
    engine.CreateObject("K").AddComponent<Recorder>()->action = [&](std::string_view hook) {
        if (hook == "Update" && engine.Time().frameCount == 2) engine.Destroy(*objects[0]);
        if (hook == "LateUpdate" && engine.Time().frameCount == 2)
            validAtLateUpdate = objects[0] && objects[2] && childRecorder && grandchildTransform &&
                                objects[0]->IsDestroyQueued();
    };
    Frame();
    TakeCalls();

    Frame();
    EXPECT_TRUE(validAtLateUpdate);
    EXPECT_THAT(TakeCalls(), ElementsAre("P.Update", "C.Update", "G.Update", "K.Update",  //
                                         "P.LateUpdate", "C.LateUpdate", "G.LateUpdate", "K.LateUpdate",
                                         "P.OnDisable", "C.OnDisable", "G.OnDisable",  //
                                         "P.OnDestroy", "C.OnDestroy", "G.OnDestroy"));
    for (const auto& o : objects) EXPECT_FALSE(o);
    EXPECT_FALSE(childRecorder);
    EXPECT_FALSE(grandchildTransform);
    ASSERT_EQ(engine.Roots().size(), 1u);
    EXPECT_EQ(engine.Roots()[0]->Name(), "K");

    Frame();
    EXPECT_THAT(TakeCalls(), ElementsAre("K.Update", "K.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
    SceneObject& a = engine.CreateObject("A");
    const Ref<Recorder> recorder = a.AddComponent<Recorder>();
    Frame();
    TakeCalls();

    engine.Destroy(*recorder);
    engine.Destroy(*recorder);  // a second request changes nothing
    EXPECT_TRUE(recorder);
    Frame();
    EXPECT_THAT(TakeCalls(), ElementsAre("A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"));
    EXPECT_FALSE(recorder);
    EXPECT_EQ(a.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(a.Components().size(), 1u);
    Frame();
    EXPECT_THAT(TakeCalls(), IsEmpty());
}

TEST_F(LifecycleTest, ATransformCannotBeDestroyed) {
    SceneObject& a = engine.CreateObject("A");
    ScopedCapture capture;
    engine.Destroy(a.GetTransform());
    Frame();
    EXPECT_THAT(capture->Texts(), ElementsAre("A Transform cannot be destroyed; destroy its object A"));
    EXPECT_EQ(a.Components().size(), 1u);
}

TEST_F(LifecycleTest, HooksMayDestroyDuringTheFrame) {
    SceneObject& other = engine.CreateObject("Y");
    other.AddComponent<Recorder>();
    // X takes Y along when it goes; Z destroys itself as it starts.
    SceneObject& x = engine.CreateObject("X");
    x.AddComponent<Recorder>()->action = [this, y = Ref<SceneObject>(&other)](std::string_view hook) {
        if (hook == "OnDestroy" && y) engine.Destroy(*y);
    };
    SceneObject& z = engine.CreateObject("Z");
    z.AddComponent<Recorder>()->action = [this, &z](std::string_view hook) {
        if (hook == "Start") engine.Destroy(z);
    };
    engine.Destroy(x);
    TakeCalls();

    Frame();
    EXPECT_THAT(TakeCalls(), ElementsAre("Y.Start", "X.Start", "Z.Start", "Y.Update", "X.Update", "Z.Update",
                                         "Y.LateUpdate", "X.LateUpdate", "Z.LateUpdate",  //
                                         "X.OnDisable", "X.OnDestroy", "Z.OnDisable", "Z.OnDestroy",
                                         "Y.OnDisable", "Y.OnDestroy"));
    EXPECT_TRUE(engine.Roots().empty());
}

// A hook that moves its own object out of the parent being walked must not
// make the walk skip the next sibling.
TEST_F(LifecycleTest, ASiblingMovingAwayDuringAWalkSkipsNobody) {
    for (const char* hook : {"OnEnable", "OnDisable", "OnDestroy"}) {
        SCOPED_TRACE(hook);
        SceneObject& parent = engine.CreateObject("P");
        parent.SetActive(false);
        SceneObject& mover = engine.CreateObject("A", &parent);
        SceneObject& sibling = engine.CreateObject("B", &parent);
        mover.AddComponent<Recorder>()->action = [hook, a = &mover](std::string_view h) {
            if (h == hook && a->Parent()) a->SetParent(nullptr);
        };
        sibling.AddComponent<Recorder>();
        parent.SetActive(true);
        EXPECT_TRUE(sibling.ActiveInHierarchy());
        engine.RunFrame(0);
        TakeCalls();

        engine.Destroy(parent);
        engine.RunFrame(0);
        EXPECT_THAT(TakeCalls(), IsSupersetOf({"B.OnDisable", "B.OnDestroy"}));
        engine.RunFrame(0);
        EXPECT_THAT(Names(engine.Roots()), ElementsAre("A"));
        engine.Destroy(mover);
        engine.RunFrame(0);
    }
}

TEST_F(LifecycleTest, ApplicationPauseAndQuitReachActiveObjects) {
    const Ref<SceneObject> a = &engine.CreateObject("A");
    a->AddComponent<Recorder>();
    SceneObject& hidden = engine.CreateObject("B");
    hidden.SetActive(false);
    hidden.AddComponent<Recorder>();
    TakeCalls();

    engine.SetApplicationPaused(true);
    engine.SetApplicationPaused(false);
    EXPECT_THAT(TakeCalls(), ElementsAre("A.Pause", "A.Resume"));

    engine.Shutdown();
    EXPECT_THAT(TakeCalls(), ElementsAre("A.OnApplicationQuit", "A.OnDisable", "A.OnDestroy"));
    EXPECT_TRUE(engine.Roots().empty());
    EXPECT_FALSE(a);
    engine.Shutdown();
    EXPECT_THAT(TakeCalls(), IsEmpty());
}

TEST_F(LifecycleTest, ActiveInHierarchyFollowsTheParents) {
    SceneObject& parent = engine.CreateObject("P");
    SceneObject& child = engine.CreateObject("C", &parent);
    parent.SetActive(false);
    EXPECT_FALSE(parent.ActiveSelf());
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());

    // Awake waits until the object is active.
    auto* recorder = child.AddComponent<Recorder>();
    Frame();
    EXPECT_THAT(TakeCalls(), IsEmpty());
    EXPECT_FALSE(recorder->IsActiveAndEnabled());

    parent.SetActive(true);
    EXPECT_TRUE(child.ActiveInHierarchy());
    EXPECT_THAT(TakeCalls(), ElementsAre("C.Awake", "C.OnEnable"));
    Frame();
    EXPECT_THAT(TakeCalls(), ElementsAre("C.Start", "C.Update", "C.LateUpdate"));

    child.SetActive(false);
    EXPECT_THAT(TakeCalls(), ElementsAre("C.OnDisable"));
    Frame();
    EXPECT_THAT(TakeCalls(), IsEmpty());
    child.SetActive(true);
    Frame();
    EXPECT_THAT(TakeCalls(), ElementsAre("C.OnEnable", "C.Update", "C.LateUpdate"));

    // Moving under an inactive object deactivates; moving back reactivates.
    SceneObject& asleep = engine.CreateObject("Q");
    asleep.SetActive(false);
    child.SetParent(&asleep);
    EXPECT_FALSE(child.ActiveInHierarchy());
    child.SetParent(nullptr);
    EXPECT_TRUE(child.ActiveInHierarchy());
    EXPECT_THAT(TakeCalls(), ElementsAre("C.OnDisable", "C.OnEnable"));
}

TEST_F(LifecycleTest, DisabledComponentOnAnInactiveObjectOnlyAwakes) {
    SceneObject& a = engine.CreateObject("A");
    a.SetActive(false);
    a.AddComponent<Recorder>()->SetEnabled(false);
    a.SetActive(true);
    Frame();
    EXPECT_THAT(TakeCalls(), ElementsAre("A.Awake"));
}

TEST_F(LifecycleTest, DisablingAComponentStopsItsUpdates) {
    auto* recorder = engine.CreateObject("A").AddComponent<Recorder>();
    Frame();
    TakeCalls();

    recorder->SetEnabled(false);
    EXPECT_FALSE(recorder->Enabled());
    EXPECT_FALSE(recorder->IsActiveAndEnabled());
    Frame();
    EXPECT_THAT(TakeCalls(), ElementsAre("A.OnDisable"));

    recorder->SetEnabled(true);
    EXPECT_TRUE(recorder->IsActiveAndEnabled());
    Frame();
    EXPECT_THAT(TakeCalls(), ElementsAre("A.OnEnable", "A.Update", "A.LateUpdate"));
}

TEST_F(LifecycleTest, ComponentDisabledBeforeItsStartStartsWhenEnabledAgain) {
    auto* recorder = engine.CreateObject("A").AddComponent<Recorder>();
    recorder->SetEnabled(false);
    Frame();
    Frame();
    EXPECT_THAT(TakeCalls(), ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable"));

    recorder->SetEnabled(true);
    Frame();
    Frame();
    EXPECT_THAT(TakeCalls(),
                ElementsAre("A.OnEnable", "A.Start", "A.Update", "A.LateUpdate", "A.Update", "A.LateUpdate"));
}

TEST_F(LifecycleTest, AHookThatThrowsIsLoggedAndTheFrameGoesOn) {
    engine.CreateObject("A").AddComponent<Recorder>()->action = [](std::string_view hook) {
        if (hook == "Update") throw std::runtime_error("boom");
    };
    engine.CreateObject("B").AddComponent<Recorder>();
    TakeCalls();
    ScopedCapture capture;
    Frame();
    EXPECT_THAT(capture->Texts(), ElementsAre("Update of Recorder on A: boom"));
    EXPECT_THAT(TakeCalls(),
                ElementsAre("A.Start", "B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"));
}

}  // namespace
}  // namespace host::platform
