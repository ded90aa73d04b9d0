// The scroll view driven through its drag and scroll handlers on the
// virtual clock: its bounds, the elastic spring, inertia and the normalised
// position.
#include <cmath>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "platform/controls/ScrollView.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UIRect.h"

namespace host::platform {
namespace {

constexpr double kFrame = 1.0 / 60;

UIRect& RectOf(SceneObject& object) { return static_cast<UIRect&>(object.GetTransform()); }

// A 200 x 300 viewport covering the screen pixels (0, 0) to (200, 300), with
// a 200 x 900 content hung from its top: vertical scrolling over 600 units.
class ScrollViewTest : public EngineTest {
protected:
    ScrollViewTest() {
        UIRect& view = RectOf(viewObject);
        view.sizeDelta = {200, 300};
        view.anchoredPosition = {100, 150};
        content.anchorMin = content.anchorMax = content.pivot = {0.5f, 1};
        content.sizeDelta = {200, 900};
        scroll.content = &content;
        scroll.horizontal = false;
        scroll.onValueChanged.Subscribe([this](Vec2 p) { reported.push_back(p); });
        engine.RunFrame(kFrame);
    }

    float Y() const { return content.anchoredPosition.y; }

    // A press at `from` dragged by `by` in steps of 10 pixels a frame, then let go.
    void Drag(Vec2 from, float by, bool release = true) {
        pointer.position = pointer.pressPosition = from;
        scroll.OnInitializePotentialDrag(pointer);
        scroll.OnBeginDrag(pointer);
        const int steps = static_cast<int>(std::abs(by) / 10);
        for (int i = 1; i <= steps; ++i) {
            pointer.position = from + Vec2{0, by * static_cast<float>(i) / static_cast<float>(steps)};
            scroll.OnDrag(pointer);
            engine.RunFrame(kFrame);
        }
        if (release) scroll.OnEndDrag(pointer);
    }

    SceneObject& viewObject = CreateUIObject(engine, "View");
    ScrollView& scroll = *viewObject.AddComponent<ScrollView>();
    UIRect& content = RectOf(CreateUIObject(engine, "Content", &viewObject));
    PointerEventData pointer;
    std::vector<Vec2> reported;
};

TEST_F(ScrollViewTest, NormalisedPositionReadsAndMovesTheContent) {
    EXPECT_TRUE(reported.empty()) << "where it starts is no change";
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 1) << "the top shows";
    EXPECT_FLOAT_EQ(scroll.HorizontalNormalizedPosition(), 0) << "as wide as the view";
    scroll.SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(Y(), 600);
    scroll.SetNormalizedPosition({0, 0.25f});
    EXPECT_FLOAT_EQ(Y(), 450);
    EXPECT_FLOAT_EQ(scroll.NormalizedPosition().y, 0.25f);
    scroll.SetVerticalNormalizedPosition(0.25f);
    ASSERT_EQ(reported.size(), 2u) << "once per change, none for no change";
    EXPECT_FLOAT_EQ(reported[0].y, 0);
    EXPECT_FLOAT_EQ(reported[1].y, 0.25f);

    // Shorter than the view, the content counts as filling it around its
    // pivot: a top-hung list has nothing to scroll.
    content.sizeDelta.y = 100;
    content.anchoredPosition.y = 0;
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 0);
    scroll.SetVerticalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(Y(), 0);
}

TEST_F(ScrollViewTest, ADragMovesTheContentWithThePointer) {
    Drag({100, 100}, 120, false);
    EXPECT_FLOAT_EQ(Y(), 120);
    EXPECT_NEAR(scroll.NormalizedPosition().y, 1 - 120.0f / 600, 1e-5f);
    EXPECT_GE(reported.size(), 12u) << "a report for each step";
    EXPECT_NEAR(reported.back().y, 0.8f, 1e-5f);
}

TEST_F(ScrollViewTest, PastTheEdgeClampedHoldsAndElasticStretchesLessAndLess) {
    scroll.movementType = ScrollView::MovementType::Clamped;
    Drag({100, 200}, -100);
    EXPECT_FLOAT_EQ(Y(), 0) << "clamped at the top";
    engine.RunFrame(kFrame);
    EXPECT_FLOAT_EQ(Y(), 0);

    scroll.movementType = ScrollView::MovementType::Elastic;
    std::vector<float> pulled;
    for (float by : {-100.0f, -200.0f, -3000.0f}) {
        scroll.StopMovement();
        content.anchoredPosition.y = 0;
        Drag({100, 250}, by, false);
        pulled.push_back(-Y());
        scroll.OnEndDrag(pointer);
    }
    EXPECT_GT(pulled[0], 0);
    EXPECT_LT(pulled[0], 100);
    EXPECT_GT(pulled[1], pulled[0]);
    EXPECT_LT(pulled[1], 2 * pulled[0]) << "each unit pulled gives less";
    EXPECT_LT(pulled[2], 300) << "never more than the view's height";
}

TEST_F(ScrollViewTest, ElasticReturnFollowsACriticallyDampedSpring) {
    // From 100 past the top at rest, the spring of elasticity 0.1 s brings it
    // back as x(t) = x0 (1 + w t) e^(-w t) with w = 2 / 0.1.
    content.anchoredPosition.y = -100;
    int frame = 0;
    for (int at : {3, 6, 12, 30}) {
        while (frame < at) {
            engine.RunFrame(kFrame);
            ++frame;
            EXPECT_LE(Y(), 0) << "it never overshoots the edge, frame " << frame;
        }
        const double t = at * kFrame;
        EXPECT_NEAR(Y(), -100 * (1 + 20 * t) * std::exp(-20 * t), 0.1) << "frame " << at;
    }
    for (int i = 0; i < 600; ++i) engine.RunFrame(kFrame);
    EXPECT_NEAR(Y(), 0, 1e-3) << "it comes to rest on the edge";
    EXPECT_EQ(scroll.Velocity(), (Vec2{}));
    const size_t reports = reported.size();
    engine.RunFrame(kFrame);
    EXPECT_EQ(reported.size(), reports) << "at rest, nothing more to report";
}

TEST_F(ScrollViewTest, InertiaDeceleratesOnUnscaledTimeAndStops) {
    engine.SetTimeScale(0);  // a paused game still scrolls
    content.anchoredPosition.y = 100;
    scroll.SetVelocity({0, 500});
    // Each frame the speed keeps 0.135^dt of itself, then moves the content:
    // after n frames the content is 500 dt q (1 - q^n) / (1 - q) further, q = 0.135^dt.
    const double q = std::pow(0.135, kFrame);
    int frame = 0;
    for (int at : {6, 30, 60, 120}) {
        while (frame < at) {
            engine.RunFrame(kFrame);
            ++frame;
        }
        EXPECT_NEAR(Y(), 100 + 500 * kFrame * q * (1 - std::pow(q, at)) / (1 - q), 0.01) << "frame " << at;
    }
    const size_t reports = reported.size();
    EXPECT_EQ(reports, 120u) << "the position reported on every frame it moved";
    for (int i = 0; i < 300; ++i) engine.RunFrame(kFrame);
    EXPECT_EQ(scroll.Velocity(), (Vec2{})) << "it stops below one unit a second";
    const float rest = Y();
    engine.RunFrame(kFrame);
    EXPECT_EQ(Y(), rest);
    EXPECT_LT(rest, 100 + 500 / std::log(1 / 0.135));

    scroll.SetVelocity({0, 500});
    scroll.StopMovement();
    engine.RunFrame(kFrame);
    EXPECT_EQ(Y(), rest);
}

TEST_F(ScrollViewTest, LetGoWhileMovingTheContentCoastsOnAndAPressStopsIt) {
    Drag({100, 50}, 100);  // 10 units a frame: 600 a second
    const float released = Y();
    EXPECT_GT(scroll.Velocity().y, 300);
    engine.RunFrame(kFrame);
    EXPECT_GT(Y(), released);

    scroll.OnInitializePotentialDrag(pointer);
    EXPECT_EQ(scroll.Velocity(), (Vec2{}));
    scroll.inertia = false;
    scroll.SetVelocity({0, 100});
    engine.RunFrame(kFrame);
    EXPECT_EQ(scroll.Velocity(), (Vec2{})) << "without inertia nothing coasts";
}

TEST_F(ScrollViewTest, AWideContentScrollsSidewaysToo) {
    scroll.horizontal = true;
    scroll.movementType = ScrollView::MovementType::Clamped;
    content.sizeDelta.x = 600;  // 400 units hidden, centred on the view at first
    EXPECT_FLOAT_EQ(scroll.HorizontalNormalizedPosition(), 0.5f);
    scroll.SetHorizontalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(content.anchoredPosition.x, -200) << "the right edge at the view's";
    pointer.position = {100, 100};
    scroll.OnBeginDrag(pointer);
    pointer.position = {0, 50};
    scroll.OnDrag(pointer);
    EXPECT_FLOAT_EQ(content.anchoredPosition.x, -200) << "held at the right edge";
    EXPECT_FLOAT_EQ(Y(), 0) << "and at the top";
    pointer.position = {500, 150};
    scroll.OnDrag(pointer);
    EXPECT_FLOAT_EQ(content.anchoredPosition.x, 200) << "and at the left edge";
    EXPECT_FLOAT_EQ(Y(), 50);
}

TEST_F(ScrollViewTest, TheWheelScrollsByLinesAndOnlyAlongTheAxesAllowed) {
    scroll.movementType = ScrollView::MovementType::Clamped;
    pointer.scrollDelta = {0, -5};  // turned down: the content goes up
    scroll.OnScroll(pointer);
    EXPECT_FLOAT_EQ(Y(), 150);
    pointer.scrollDelta = {-3, 0};  // a sideways wheel serves a vertical list
    scroll.OnScroll(pointer);
    EXPECT_FLOAT_EQ(Y(), 240);
    EXPECT_FLOAT_EQ(content.anchoredPosition.x, 0);
    pointer.scrollDelta = {0, 100};
    scroll.OnScroll(pointer);
    EXPECT_FLOAT_EQ(Y(), 0) << "clamped at the top";
}

}  // namespace
}  // namespace host::platform
