#include "widgets/UIInfiniteScroller.h"

#include <gtest/gtest.h>

#include "platform/scene/SceneObject.h"
#include "platform/ui/UIRect.h"
#include "support/EngineFixture.h"

namespace host {
namespace {

using platform::Vec2;

// A strip 400 wide and 200 high.
class UIInfiniteScrollerTest : public platform::EngineTest {
protected:
    UIInfiniteScrollerTest() {
        rect.sizeDelta = {400, 200};
        engine.SetMaximumDeltaTime(5);
    }
    Vec2 At() const { return rect.anchoredPosition; }

    platform::SceneObject& strip = platform::CreateUIObject(engine, "Strip");
    platform::UIRect& rect = static_cast<platform::UIRect&>(strip.GetTransform());
    UIInfiniteScroller& scroller = *strip.AddComponent<UIInfiniteScroller>();
};

TEST_F(UIInfiniteScrollerTest, MovesLeftOrDownAndWrapsByItsOwnSize) {
    struct Case {
        Vec2 speed;
        Vec2 from;
        double dt;
        Vec2 to;
    };
    const Case cases[] = {
        {{100, 0}, {0, 0}, 1, {-100, 0}},           // a positive x goes left
        {{100, 0}, {-391.5f, 0}, 0.1, {-1.5f, 0}},  // past -400: one strip length back
        {{100, 0}, {-390, 0}, 0.1, {-400, 0}},      // at -400 itself: not yet
        {{0, -50}, {0, -198}, 0.1, {0, -3}},        // a negative y goes down, wrapping by the height
        {{-100, 50}, {350, 150}, 1, {450, 200}},    // right and up run on without a wrap
    };
    engine.RunFrame(0);  // started: the size is taken
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << ", " << c.from.y);
        scroller.speed = c.speed;
        rect.anchoredPosition = c.from;
        engine.RunFrame(c.dt);
        EXPECT_NEAR(At().x, c.to.x, 1e-3f);
        EXPECT_NEAR(At().y, c.to.y, 1e-3f);
    }
}

TEST_F(UIInfiniteScrollerTest, StopHoldsItWhereItIsAndPlayGoesOn) {
    scroller.speed = {100, 0};
    engine.RunFrame(0);
    engine.RunFrame(0.5);
    EXPECT_FLOAT_EQ(At().x, -50);
    scroller.Stop();
    engine.RunFrame(0.5);
    EXPECT_FLOAT_EQ(At().x, -50);
    scroller.Play();
    engine.RunFrame(0.5);
    EXPECT_FLOAT_EQ(At().x, -100);
    engine.SetTimeScale(0);  // the game's own time
    engine.RunFrame(0.5);
    EXPECT_FLOAT_EQ(At().x, -100);
}

}  // namespace
}  // namespace host
