#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIRect.h"

namespace host::platform {
namespace {

using testing::ElementsAre;
using testing::FloatNear;

class TweenTest : public EngineTest {
protected:
    // Runs frames of dt and notes the alpha after each.
    std::vector<float> Alphas(int frames, double dt) {
        std::vector<float> alphas;
        for (int i = 0; i < frames; ++i) {
            engine.RunFrame(dt);
            alphas.push_back(group.alpha);
        }
        return alphas;
    }

    SceneObject& panel = CreateUIObject(engine, "Panel");
    CanvasGroup& group = *panel.AddComponent<CanvasGroup>();
    int completions = 0;
};

TEST_F(TweenTest, FadeStartsFromTheAlphaWhenItsDelayEnds) {
    group.Fade(0, 1).SetDelay(0.5).OnComplete([this] { ++completions; });
    engine.RunFrame(0.25);
    EXPECT_EQ(group.alpha, 1);
    group.alpha = 0.8f;  // changed during the delay

    EXPECT_THAT(Alphas(6, 0.25), ElementsAre(FloatNear(0.8f, 1e-6f), FloatNear(0.6f, 1e-6f), FloatNear(0.4f, 1e-6f),
                                             FloatNear(0.2f, 1e-6f), 0.0f, 0.0f));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, FadeEndsOnTheFrameItsDurationIsReached) {
    group.Fade(0, 1).OnComplete([this] { ++completions; });
    Alphas(9, 0.1);
    EXPECT_EQ(completions, 0);
    EXPECT_NEAR(group.alpha, 0.1f, 1e-5f);
    EXPECT_THAT(Alphas(1, 0.1), ElementsAre(0.0f));
    EXPECT_EQ(completions, 1);

    group.Fade(1, 0.5).SetDelay(0.5).OnComplete([this] { ++completions; });
    Alphas(59, 1.0 / 60);
    EXPECT_EQ(completions, 1);
    EXPECT_THAT(Alphas(1, 1.0 / 60), ElementsAre(1.0f));
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, ATweenMadeDuringAFrameFirstMovesOnTheNext) {
    panel.AddComponent<Recorder>()->action = [this](std::string_view hook) {
        if (hook == "Update" && engine.Time().frameCount == 1) group.Fade(0, 1);
    };
    EXPECT_THAT(Alphas(3, 0.25), ElementsAre(1.0f, 0.75f, 0.5f));
}

TEST_F(TweenTest, ATweenOnADestroyedTargetEndsSilently) {
    float seenAtLateUpdate = -1;
    panel.AddComponent<Recorder>()->action = [target = Ref<CanvasGroup>(&group), &seenAtLateUpdate](
                                                 std::string_view hook) {
        if (hook == "LateUpdate" && target) seenAtLateUpdate = target->alpha;
    };
    group.Fade(0, 1).OnComplete([this] { ++completions; });
    engine.Destroy(group);
    // The group lives to the end of the frame, and the fade moves it.
    engine.RunFrame(0.25);
    EXPECT_EQ(seenAtLateUpdate, 0.75f);
    Frames(8, 0.25);
    EXPECT_EQ(completions, 0);

    CanvasGroup& other = *CreateUIObject(engine, "Other").AddComponent<CanvasGroup>();
    other.Fade(0, 1).OnComplete([this] { ++completions; });
    engine.Destroy(*engine.Find("Other"));
    Frames(8, 0.25);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, AKilledTweenStopsWithoutItsCompletion) {
    engine.SetMaximumDeltaTime(1);  // frames as long as asked
    Tween& fade = group.Fade(0, 1).OnComplete([this] { ++completions; });
    engine.RunFrame(0.5);
    fade.Kill();
    EXPECT_THAT(Alphas(4, 0.5), ElementsAre(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, ACompletionMayStartTheNextTween) {
    group.Fade(0, 0.5).OnComplete([this] {
        ++completions;
        group.Fade(1, 0.5).OnComplete([this] { ++completions; });
    });
    EXPECT_THAT(Alphas(4, 0.25), ElementsAre(0.5f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(completions, 2);
}

}  // namespace
}  // namespace host::platform
