#include "net/TimerManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/base/Log.h"

namespace host {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr double kFrame = 0.1;

class TimerManagerTest : public testing::Test {
protected:
    // An entry that records the tick each of its runs saw, and when.
    std::shared_ptr<TimerInfo> Recorded(std::vector<std::int64_t>& ticks) {
        auto info = std::make_shared<TimerInfo>(nullptr);
        info->callback = [&ticks, raw = info.get()] { ticks.push_back(raw->tick); };
        return info;
    }

    // Frame numbers (from the first frame, 1) on which `ticks` grew.
    std::vector<std::int64_t> RunFrames(int frames, const std::vector<std::int64_t>& ticks) {
        std::vector<std::int64_t> runs;
        for (int i = 0; i < frames; ++i) {
            const auto before = ticks.size();
            engine.RunFrame(kFrame);
            if (ticks.size() != before) runs.push_back(engine.Time().frameCount);
        }
        return runs;
    }

    platform::Engine engine;
    TimerManager* timers = engine.CreateObject("Host").AddComponent<TimerManager>();
};

TEST_F(TimerManagerTest, StartRunsEntriesFromTheNextFrameOncePerSecond) {
    std::vector<std::int64_t> ticks;
    timers->AddTimerEvent(Recorded(ticks));
    // Frame 1 runs the start hook; the first pass is on frame 2, then every
    // 10 frames of 0.1 s.
    EXPECT_THAT(RunFrames(25, ticks), ElementsAre(2, 12, 22));
    EXPECT_THAT(ticks, ElementsAre(0, 1, 2));
    EXPECT_EQ(timers->Interval(), 1.0f);
}

TEST_F(TimerManagerTest, StartTimerReplacesTheRunningTimer) {
    std::vector<std::int64_t> ticks;
    timers->AddTimerEvent(Recorded(ticks));
    engine.RunFrame(kFrame);  // the start hook: every second
    timers->StartTimer(0.5f);
    EXPECT_THAT(RunFrames(12, ticks), ElementsAre(2, 7, 12));
    EXPECT_THAT(ticks, ElementsAre(0, 1, 2)) << "every 0.5 s, not also every second";
    EXPECT_EQ(timers->Interval(), 0.5f);
}

TEST_F(TimerManagerTest, IntervalOnlyStoresTheValue) {
    std::vector<std::int64_t> ticks;
    timers->AddTimerEvent(Recorded(ticks));
    engine.RunFrame(kFrame);
    timers->SetInterval(0.2f);
    EXPECT_EQ(timers->Interval(), 0.2f);
    EXPECT_THAT(RunFrames(14, ticks), ElementsAre(2, 12));
}

TEST_F(TimerManagerTest, StopTimerEndsThePasses) {
    std::vector<std::int64_t> ticks;
    timers->AddTimerEvent(Recorded(ticks));
    EXPECT_THAT(RunFrames(3, ticks), ElementsAre(2));
    timers->StopTimer();
    EXPECT_THAT(RunFrames(30, ticks), ElementsAre());
}

TEST_F(TimerManagerTest, IntervalsThatAreNotPositiveAreRefused) {
    engine.RunFrame(kFrame);
    for (float value : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(value);
        platform::ScopedCapture log;
        timers->StartTimer(value);
        EXPECT_EQ(timers->Interval(), 1.0f);
        ASSERT_EQ(log->Lines().size(), 1u);
        EXPECT_THAT(log->Lines()[0].text, HasSubstr("the interval must be positive"));
    }
    std::vector<std::int64_t> ticks;
    timers->AddTimerEvent(Recorded(ticks));
    EXPECT_THAT(RunFrames(11, ticks), ElementsAre(2, 12)) << "the running timer is kept";
}

TEST_F(TimerManagerTest, RemovalTakesEffectAtTheEndOfThePassUnlessResumed) {
    std::vector<std::int64_t> removed, resumed;
    auto gone = Recorded(removed);
    auto kept = Recorded(resumed);
    timers->AddTimerEvent(gone);
    timers->AddTimerEvent(kept);
    timers->Run();
    timers->RemoveTimerEvent(gone);
    timers->RemoveTimerEvent(kept);
    timers->ResumeTimerEvent(kept);
    timers->Run();
    timers->Run();
    EXPECT_THAT(removed, ElementsAre(0));
    EXPECT_THAT(resumed, ElementsAre(0, 1, 2));

    // Gone from the list: marking it does nothing, adding it lists it again.
    timers->ResumeTimerEvent(gone);
    timers->Run();
    EXPECT_THAT(removed, ElementsAre(0));
    gone->delete_ = false;
    gone->tick = 0;
    timers->AddTimerEvent(gone);
    timers->Run();
    EXPECT_THAT(removed, ElementsAre(0, 0));
}

TEST_F(TimerManagerTest, AStoppedEntryStaysStoppedWhenResumed) {
    std::vector<std::int64_t> ticks;
    auto info = Recorded(ticks);
    timers->AddTimerEvent(info);
    timers->Run();
    timers->StopTimerEvent(info);
    timers->ResumeTimerEvent(info);
    timers->Run();
    EXPECT_THAT(ticks, ElementsAre(0));
    EXPECT_TRUE(info->stop);

    info->stop = false;  // only the owner restarts it
    timers->Run();
    EXPECT_THAT(ticks, ElementsAre(0, 1));
}

TEST_F(TimerManagerTest, AnEntryIsListedOnce) {
    std::vector<std::int64_t> ticks;
    auto info = Recorded(ticks);
    timers->AddTimerEvent(info);
    timers->AddTimerEvent(info);
    timers->Run();
    EXPECT_THAT(ticks, ElementsAre(0));
    timers->RemoveTimerEvent(info);
    timers->Run();
    timers->Run();
    EXPECT_THAT(ticks, ElementsAre(0)) << "one removal removes it";
}

TEST_F(TimerManagerTest, CallbacksChangeThePassTheyRunIn) {
    std::vector<std::string> order;
    auto late = std::make_shared<TimerInfo>([&] { order.push_back("added"); });
    auto victim = std::make_shared<TimerInfo>([&] { order.push_back("victim"); });
    auto first = std::make_shared<TimerInfo>([&] {
        order.push_back("first");
        timers->AddTimerEvent(late);
        timers->RemoveTimerEvent(victim);
    });
    timers->AddTimerEvent(first);
    timers->AddTimerEvent(victim);
    timers->Run();
    EXPECT_THAT(order, ElementsAre("first", "added")) << "an entry added by a callback runs in the same pass";
    EXPECT_EQ(late->tick, 1);
    EXPECT_EQ(victim->tick, 0);

    order.clear();
    timers->Run();
    EXPECT_THAT(order, ElementsAre("first", "added")) << "the removed entry is gone";
}

TEST_F(TimerManagerTest, TheCallbackSeesTheTickBeforeItIsRaised) {
    std::vector<std::int64_t> ticks;
    auto info = Recorded(ticks);
    timers->AddTimerEvent(info);
    for (int i = 0; i < 9; ++i) timers->Run();
    EXPECT_THAT(ticks, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8));
    EXPECT_EQ(info->tick, 9);
}

}  // namespace
}  // namespace host
