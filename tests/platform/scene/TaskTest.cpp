#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "platform/base/Log.h"

namespace host::platform {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// An operation that finishes when the test says so.
class TestOperation : public AsyncOperation {
public:
    void Complete() { Finish(); }
};

// Marks its own lifetime, to show that a stopped task's locals are destroyed.
class Alive {
public:
    explicit Alive(bool* flag) : mFlag(flag) { *mFlag = true; }
    ~Alive() { *mFlag = false; }
    Alive(const Alive&) = delete;
    Alive& operator=(const Alive&) = delete;

private:
    bool* mFlag;
};

void Note(std::string text) { Recorder::Calls().push_back(std::move(text)); }

Task EndAfter(Wait wait, const Engine* engine, std::int64_t* endFrame) {
    co_await wait;
    *endFrame = engine->Time().frameCount;
}

Task NoteFrames(int count, const Engine* engine, std::vector<std::int64_t>* frames) {
    for (int i = 0; i < count; ++i) {
        co_await Wait::NextFrame();
        frames->push_back(engine->Time().frameCount);
    }
}

Task NoteEndsOfFrames() {
    Note("task.Begin");
    co_await Wait::EndOfFrame();
    Note("task.EndOfFrame");
    co_await Wait::NextFrame();
    Note("task.NextFrame");
    co_await Wait::EndOfFrame();
    Note("task.EndOfFrame");
}

Task NoteFixedSteps() {
    for (;;) {
        co_await Wait::FixedStep();
        Note("task.FixedStep");
    }
}

Task Child(std::vector<std::string>* steps, bool fail) {
    steps->push_back("child begins");
    co_await Wait::NextFrame();
    co_await Wait::NextFrame();
    steps->push_back("child ends");
    if (fail) throw std::runtime_error("child failed");
}

Task Parent(std::vector<std::string>* steps, bool fail) {
    steps->push_back("parent begins");
    try {
        co_await Child(steps, fail);
        steps->push_back("child returned");
    } catch (const std::exception& e) {
        steps->push_back(std::string("caught: ") + e.what());
    }
    co_await Wait::NextFrame();
    steps->push_back("parent ends");
}

Task Quick(std::vector<std::string>* steps, bool fail) {
    steps->push_back("quick");
    if (fail) throw std::runtime_error("quick failed");
    co_return;
}

Task AwaitsQuick(std::vector<std::string>* steps) {
    co_await Quick(steps, false);
    try {
        co_await Quick(steps, true);
    } catch (const std::exception& e) {
        steps->push_back(e.what());
    }
    steps->push_back("done");
}

Task Careless(std::vector<std::string>* steps) {
    co_await Child(steps, true);
    steps->push_back("never");
}

Task Forever(bool* alive, int* steps) {
    const Alive mark(alive);
    for (;;) {
        co_await Wait::NextFrame();
        ++*steps;
    }
}

Task HoldsForever(bool* alive) {
    const Alive mark(alive);
    co_await Wait::Seconds(1e9);
}

Task NestedForever(bool* outer, bool* inner) {
    const Alive mark(outer);
    co_await HoldsForever(inner);
}

Task StopsItself(Component* owner, const TaskHandle* self, std::vector<std::string>* steps) {
    co_await Wait::NextFrame();
    owner->StopTask(*self);
    steps->push_back("runs on to its next wait");
    co_await Wait::NextFrame();
    steps->push_back("never");
}

Task StopsAll(Component* owner, bool* alive, std::vector<std::string>* steps) {
    const Alive mark(alive);
    co_await Wait::NextFrame();
    owner->StopAllTasks();
    steps->push_back("stopped all");
    co_await Wait::NextFrame();
    steps->push_back("never");
}

Task DestroysItsOwner(Component* owner, bool* alive, std::vector<std::string>* steps) {
    const Alive mark(alive);
    co_await Wait::NextFrame();
    owner->GetEngine().Destroy(owner->Owner());
    steps->push_back("destroyed its object");
    co_await Wait::NextFrame();
    steps->push_back("never");
}

class TaskTest : public EngineTest {
protected:
    Component& host = *engine.CreateObject("T").AddComponent<Component>();
};

TEST_F(TaskTest, SecondsEndOnTheFirstFrameAtOrAfterTheirTime) {
    engine.SetMaximumDeltaTime(5);  // frames as long as asked
    const struct {
        double dt;
        int frames;
    } cases[] = {{0.5, 6}, {1.0 / 60, 180}, {0.7, 5}, {0.1, 30}, {3.0, 1}, {4.0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frames of " << c.dt << " s");
        std::int64_t end = -1;
        const std::int64_t start = engine.Time().frameCount;
        host.StartTask(EndAfter(Wait::Seconds(3), &engine, &end));
        for (int i = 0; i < 1000 && end < 0; ++i) engine.RunFrame(c.dt);
        EXPECT_EQ(end - start, c.frames);
    }
}

TEST_F(TaskTest, RealSecondsIgnoreTheTimeScale) {
    engine.SetMaximumDeltaTime(0.5);
    std::int64_t scaledEnd = -1, realEnd = -1;
    engine.SetTimeScale(0);
    host.StartTask(EndAfter(Wait::Seconds(1), &engine, &scaledEnd));
    host.StartTask(EndAfter(Wait::RealSeconds(1), &engine, &realEnd));
    Frames(2, 0.5);
    EXPECT_EQ(realEnd, 2);
    Frames(100, 0.5);
    EXPECT_EQ(scaledEnd, -1);
    EXPECT_EQ(engine.Time().time, 0);
    EXPECT_EQ(engine.Time().unscaledTime, 51);

    engine.SetTimeScale(2);
    Frames(1, 0.5);
    EXPECT_EQ(scaledEnd, 103);
}

TEST_F(TaskTest, NextFrameResumesOncePerFrame) {
    std::vector<std::int64_t> frames;
    host.StartTask(NoteFrames(3, &engine, &frames));
    EXPECT_THAT(frames, IsEmpty());
    Frames(5, 0.1);
    EXPECT_THAT(frames, ElementsAre(1, 2, 3));
}

TEST_F(TaskTest, EndOfFrameResumesAfterLateUpdateInTheSameFrame) {
    Recorder* recorder = engine.CreateObject("A").AddComponent<Recorder>();
    recorder->action = [recorder](std::string_view hook) {
        if (hook == "Start") recorder->StartTask(NoteEndsOfFrames());
    };
    TakeCalls();
    Frames(3, 0);
    EXPECT_THAT(TakeCalls(), ElementsAre("A.Start", "task.Begin", "A.Update", "A.LateUpdate", "task.EndOfFrame",  //
                                         "A.Update", "task.NextFrame", "A.LateUpdate", "task.EndOfFrame",    //
                                         "A.Update", "A.LateUpdate"));
}

TEST_F(TaskTest, FixedStepResumesAfterEachFixedUpdate) {
    engine.CreateObject("A").AddComponent<Recorder>();
    engine.RunFrame(0);
    host.StartTask(NoteFixedSteps());
    TakeCalls();

    engine.RunFrame(0.05);
    EXPECT_THAT(TakeCalls(), ElementsAre("A.FixedUpdate", "task.FixedStep", "A.FixedUpdate", "task.FixedStep",
                                         "A.Update", "A.LateUpdate"));
    engine.RunFrame(0.005);  // no step in this frame
    EXPECT_THAT(TakeCalls(), ElementsAre("A.Update", "A.LateUpdate"));
    engine.RunFrame(0.005);
    EXPECT_THAT(TakeCalls(), ElementsAre("A.FixedUpdate", "task.FixedStep", "A.Update", "A.LateUpdate"));
}

TEST_F(TaskTest, AnOperationResumesItsTaskOnTheFrameItIsDone) {
    auto operation = std::make_shared<TestOperation>();
    std::int64_t end = -1;
    host.StartTask(EndAfter(Wait::For(operation), &engine, &end));
    Frames(3, 0.1);
    EXPECT_EQ(end, -1);
    operation->Complete();
    Frames(2, 0.1);
    EXPECT_EQ(end, 4);

    // A finished operation does not wait at all.
    std::int64_t already = -1;
    host.StartTask(EndAfter(Wait::For(operation), &engine, &already));
    EXPECT_EQ(already, 5);
}

TEST_F(TaskTest, AwaitingATaskRunsItAsANestedStep) {
    std::vector<std::string> steps;
    host.StartTask(Parent(&steps, false));
    EXPECT_THAT(steps, ElementsAre("parent begins", "child begins"));
    engine.RunFrame(0.1);
    EXPECT_EQ(steps.size(), 2u);
    engine.RunFrame(0.1);
    EXPECT_THAT(steps, ElementsAre("parent begins", "child begins", "child ends", "child returned"));
    engine.RunFrame(0.1);
    EXPECT_EQ(steps.back(), "parent ends");
}

TEST_F(TaskTest, AChildThatNeverWaitsReturnsAtOnce) {
    std::vector<std::string> steps;
    host.StartTask(AwaitsQuick(&steps));
    EXPECT_THAT(steps, ElementsAre("quick", "quick", "quick failed", "done"));
}

TEST_F(TaskTest, AChildsErrorReachesItsParent) {
    std::vector<std::string> steps;
    host.StartTask(Parent(&steps, true));
    Frames(3, 0.1);
    EXPECT_THAT(steps, ElementsAre("parent begins", "child begins", "child ends", "caught: child failed",
                                   "parent ends"));

    // Uncaught, it ends the task and is logged.
    steps.clear();
    ScopedCapture capture;
    host.StartTask(Careless(&steps));
    Frames(3, 0.1);
    EXPECT_THAT(steps, ElementsAre("child begins", "child ends"));
    EXPECT_THAT(capture->Texts(), ElementsAre("Task of Component on T failed: child failed"));
}

TEST_F(TaskTest, StopTaskEndsItAtOnceAndDestroysItsLocals) {
    bool alive = false;
    int steps = 0;
    const TaskHandle handle = host.StartTask(Forever(&alive, &steps));
    Frames(2, 0.1);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(alive);

    host.StopTask(handle);
    EXPECT_FALSE(alive);
    Frames(2, 0.1);
    EXPECT_EQ(steps, 2);
    host.StopTask(handle);  // stopping twice is harmless

    bool outer = false, inner = false;
    const TaskHandle nested = host.StartTask(NestedForever(&outer, &inner));
    EXPECT_TRUE(outer && inner);
    host.StopTask(nested);
    EXPECT_FALSE(outer);
    EXPECT_FALSE(inner);
}

// A service whose work on other threads the test switches on and off.
class TestService : public EngineService {
public:
    bool Busy() const override { return busy; }
    bool busy = false;
};

TEST_F(TaskTest, TheEngineAwaitsOthersWhileATaskWaitsOnAnOperationOrAServiceIsBusy) {
    EXPECT_FALSE(engine.AwaitsOthers());
    auto operation = std::make_shared<TestOperation>();
    std::int64_t end = -1;
    host.StartTask(EndAfter(Wait::For(operation), &engine, &end));
    Frames(1, 0.1);
    EXPECT_TRUE(engine.AwaitsOthers());
    operation->Complete();
    EXPECT_FALSE(engine.AwaitsOthers()) << "done, though not yet resumed";
    Frames(1, 0.1);
    EXPECT_EQ(end, 2);

    engine.Service<TestService>().busy = true;
    EXPECT_TRUE(engine.AwaitsOthers());
    engine.Service<TestService>().busy = false;
    EXPECT_FALSE(engine.AwaitsOthers());
}

TEST_F(TaskTest, ATaskEndsWithItsComponent) {
    SceneObject& parent = engine.CreateObject("P");
    auto* own = parent.AddComponent<Component>();
    auto* childs = engine.CreateObject("C", &parent).AddComponent<Component>();
    bool ownAlive = false, outer = false, inner = false;
    int steps = 0;
    own->StartTask(Forever(&ownAlive, &steps));
    childs->StartTask(NestedForever(&outer, &inner));
    engine.RunFrame(0.1);

    engine.Destroy(*own);
    engine.RunFrame(0.1);
    EXPECT_FALSE(ownAlive);
    EXPECT_EQ(steps, 2);  // it still ran in the frame of its destruction
    EXPECT_TRUE(outer && inner);

    // Destroying the parent takes the child's task along.
    engine.Destroy(parent);
    engine.RunFrame(0.1);
    EXPECT_FALSE(outer);
    EXPECT_FALSE(inner);
    Frames(2, 0.1);
    EXPECT_EQ(steps, 2);
}

TEST_F(TaskTest, ATaskCanStopItself) {
    std::vector<std::string> steps;
    TaskHandle self;
    self = host.StartTask(StopsItself(&host, &self, &steps));
    Frames(3, 0.1);
    EXPECT_THAT(steps, ElementsAre("runs on to its next wait"));

    bool alive = false, otherAlive = false;
    int otherSteps = 0;
    steps.clear();
    host.StartTask(Forever(&otherAlive, &otherSteps));
    host.StartTask(StopsAll(&host, &alive, &steps));
    Frames(3, 0.1);
    EXPECT_THAT(steps, ElementsAre("stopped all"));
    EXPECT_FALSE(alive);
    EXPECT_FALSE(otherAlive);
    EXPECT_EQ(otherSteps, 1);
}

TEST_F(TaskTest, ATaskCanDestroyItsOwnObject) {
    std::vector<std::string> steps;
    bool alive = false;
    host.StartTask(DestroysItsOwner(&host, &alive, &steps));
    Frames(3, 0.1);
    EXPECT_THAT(steps, ElementsAre("destroyed its object"));
    EXPECT_FALSE(alive);
    EXPECT_TRUE(engine.Roots().empty());
}

}  // namespace
}  // namespace host::platform
