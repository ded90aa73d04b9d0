#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "support/ScriptFixture.h"
#include "platform/base/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UITween.h"

namespace host::platform {
namespace {

using testing::ElementsAre;
using testing::FloatNear;
using testing::HasSubstr;

// The standard curves at quarters of the time.
TEST(EaseTest, CurvesGiveTheirValuesAtQuarters) {
    struct Case {
        Ease ease;
        float values[5];
    };
    const Case cases[] = {
        {Ease::Linear, {0, 0.25f, 0.5f, 0.75f, 1}},
        {Ease::InQuad, {0, 0.0625f, 0.25f, 0.5625f, 1}},
        {Ease::OutQuad, {0, 0.4375f, 0.75f, 0.9375f, 1}},
        {Ease::InOutQuad, {0, 0.125f, 0.5f, 0.875f, 1}},
        {Ease::InCubic, {0, 0.015625f, 0.125f, 0.421875f, 1}},
        {Ease::OutCubic, {0, 0.578125f, 0.875f, 0.984375f, 1}},
        {Ease::InOutCubic, {0, 0.0625f, 0.5f, 0.9375f, 1}},
        {Ease::InSine, {0, 0.07612047f, 0.2928932f, 0.6173166f, 1}},
        {Ease::OutSine, {0, 0.3826834f, 0.7071068f, 0.9238795f, 1}},
        {Ease::InOutSine, {0, 0.1464466f, 0.5f, 0.8535534f, 1}},
        {Ease::InBack, {0, -0.06413656f, -0.0876975f, 0.1825903f, 1}},
        {Ease::OutBack, {0, 0.8174097f, 1.087697f, 1.064137f, 1}},
        {Ease::InOutBack, {0, -0.09968184f, 0.5f, 1.099682f, 1}},
        {Ease::InElastic, {0, -0.005524272f, -0.015625f, 0.08838835f, 1}},
        {Ease::OutElastic, {0, 0.9116117f, 1.015625f, 1.005524f, 1}},
        {Ease::InOutElastic, {0, 0.01196944f, 0.5f, 0.9880306f, 1}},
        {Ease::InBounce, {0, 0.02734375f, 0.234375f, 0.5273438f, 1}},
        {Ease::OutBounce, {0, 0.4726562f, 0.765625f, 0.9726562f, 1}},
        {Ease::InOutBounce, {0, 0.1171875f, 0.5f, 0.8828125f, 1}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(EaseValue(c.ease, i * 0.25f), c.values[i], 1e-5f)
                << "curve " << static_cast<int>(c.ease) << " at " << i * 0.25;
}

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
    panel.AddComponent<Recorder>()->action = [target = Ref<CanvasGroup>(&group),
                                              &seenAtLateUpdate](std::string_view hook) {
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

class MoveTest : public EngineTest {
protected:
    MoveTest() { rect.anchoredPosition = Vec2{100, 50}; }

    UIRect& rect = static_cast<UIRect&>(CreateUIObject(engine, "Panel").GetTransform());
    int completions = 0;
};

TEST_F(MoveTest, AMoveFollowsItsCurveAndEndsOnTheFrameItsDurationIsReached) {
    UITween::Move(rect, {300, -50}, 1).SetEase(Ease::OutQuad).OnComplete([this] { ++completions; });
    Frames(15, 1.0 / 60);
    EXPECT_NEAR(rect.anchoredPosition.x, 100 + 200 * 0.4375f, 1e-3f);
    EXPECT_NEAR(rect.anchoredPosition.y, 50 - 100 * 0.4375f, 1e-3f);
    Frames(44, 1.0 / 60);
    EXPECT_EQ(completions, 0);
    Frames(1, 1.0 / 60);
    EXPECT_EQ(Vec2(rect.anchoredPosition), (Vec2{300, -50}));
    EXPECT_EQ(completions, 1);
}

TEST_F(MoveTest, AMoveOfYLeavesTheXToOthers) {
    UITween::MoveY(rect, 250, 0.5).SetEase(Ease::InOutSine);
    engine.RunFrame(0.25);
    rect.anchoredPosition.x = 7;
    engine.RunFrame(0.25);
    EXPECT_EQ(Vec2(rect.anchoredPosition), (Vec2{7, 250}));
}

TEST_F(MoveTest, AKilledMoveStaysWhereItWas) {
    const std::int64_t id =
        UITween::ScriptMove(rect, {0, 0}, 1, static_cast<int>(Ease::Linear), false, [this] { ++completions; });
    engine.RunFrame(0.25);
    EXPECT_TRUE(UITween::Kill(id));
    Frames(8, 0.25);
    EXPECT_EQ(Vec2(rect.anchoredPosition), (Vec2{75, 37.5f}));
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(UITween::Kill(id));
    EXPECT_FALSE(UITween::Kill(id + 1));
}

TEST_F(MoveTest, AnUnscaledMoveRunsWhileTheGameStands) {
    auto& other = static_cast<UIRect&>(CreateUIObject(engine, "Other").GetTransform());
    engine.SetTimeScale(0);
    UITween::MoveY(rect, 0, 0.5).SetUnscaled(true).OnComplete([this] { ++completions; });
    UITween::Move(other, {10, 10}, 0.5);
    Frames(1, 0.25);
    EXPECT_EQ(Vec2(rect.anchoredPosition), (Vec2{100, 25}));
    Frames(1, 0.25);
    EXPECT_EQ(Vec2(rect.anchoredPosition), (Vec2{100, 0}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Vec2(other.anchoredPosition), (Vec2{0, 0}));
}

TEST_F(MoveTest, ScriptMovesRefuseBadArguments) {
    EXPECT_THROW(UITween::ScriptMove(rect, {0, 0}, -1, 0, false, {}), std::invalid_argument);
    EXPECT_THROW(UITween::ScriptMoveY(rect, 0, std::nan(""), 0, false, {}), std::invalid_argument);
    EXPECT_THROW(UITween::ScriptMove(rect, {0, 0}, 1, kEaseCount, false, {}), std::invalid_argument);
    EXPECT_THROW(UITween::ScriptMove(rect, {0, 0}, 1, -1, false, {}), std::invalid_argument);
    Frames(2, 0.5);
    EXPECT_EQ(Vec2(rect.anchoredPosition), (Vec2{100, 50}));
}

class ScriptMoveTest : public test::ScriptFixture {
protected:
    ScriptMoveTest() {
        Run(R"(
            panel = SceneObject.NewUI("Panel", nil)
            panel.transform.anchoredPosition = {x = 5, y = 0}
            ended = 0
        )");
    }
    float Y() { return Eval<float>("panel.transform.anchoredPosition.y"); }
};

TEST_F(ScriptMoveTest, AScriptMovesARectangleAndHearsWhenItEnds) {
    Run("id = UITween.MoveY(panel.transform, 100, 0.5, UITween.OutQuad, false, function() ended = ended + 1 end)");
    Frames(1, 0.25);
    EXPECT_NEAR(Y(), 75, 1e-4f);
    Frames(1, 0.25);
    EXPECT_EQ(Y(), 100);
    EXPECT_EQ(Eval<int>("ended"), 1);
    EXPECT_FALSE(Eval<bool>("UITween.Kill(id)"));
    EXPECT_EQ(Eval<float>("panel.transform.anchoredPosition.x"), 5);
}

TEST_F(ScriptMoveTest, BadArgumentsAreScriptErrorsAndAFailingCompletionIsLogged) {
    EXPECT_THAT(ErrorOf("UITween.Move(panel.transform, {x = 0, y = 0}, 1, 99, false, nil)"),
                HasSubstr("UITween.Move: unknown easing 99"));
    EXPECT_THAT(ErrorOf("UITween.MoveY(panel.transform, 0, -1, UITween.Linear, false, nil)"),
                HasSubstr("UITween.MoveY: the duration"));
    EXPECT_THAT(ErrorOf("UITween.MoveY(nil, 0, 1, UITween.Linear, false, nil)"), HasSubstr("UIRect"));

    ScopedCapture log;
    Run("UITween.MoveY(panel.transform, 10, 0.25, UITween.Linear, false, function() error('broke') end)");
    Frames(2, 0.25);
    EXPECT_EQ(Y(), 10);
    ASSERT_FALSE(log->Lines().empty());
    EXPECT_THAT(log->Lines().front().text, HasSubstr("Tween completion failed"));
    EXPECT_THAT(log->Lines().front().text, HasSubstr("broke"));
}

}  // namespace
}  // namespace host::platform
