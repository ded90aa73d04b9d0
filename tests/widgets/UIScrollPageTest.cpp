// The page scroller beside a real scroll view, swiped through the event
// system on a screen canvas of 600 x 300 pixels at scale 1, so that UI
// units are screen pixels.
#include "widgets/UIScrollPage.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/ScrollView.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"
#include "support/EngineFixture.h"

namespace host {
namespace {

using platform::Vec2;

constexpr double kFrame = 0.05;

platform::UIRect& RectOf(platform::SceneObject& object) {
    return static_cast<platform::UIRect&>(object.GetTransform());
}

// A page view filling the screen, 600 wide, over a content 1900 wide hung
// from its left edge: four pages, the last one short.
class UIScrollPageTest : public platform::EngineTest {
protected:
    UIScrollPageTest() {
        platform::DeviceFacts facts;
        facts.screenWidth = 600;
        facts.screenHeight = 300;
        platform::Device::SetFacts(facts);
        platform::EventSystem::Of(engine);
        canvas.AddComponent<platform::Canvas>();
        canvas.AddComponent<platform::GraphicRaycaster>();
        platform::UIRect& view = RectOf(viewObject);
        view.anchorMin = {0, 0};
        view.anchorMax = {1, 1};
        view.sizeDelta = Vec2{};
        viewObject.AddComponent<platform::Image>();  // what the pointer hits
        scroll.content = &content;
        scroll.vertical = false;
        content.anchorMin = content.anchorMax = content.pivot = {0, 0.5f};
        content.sizeDelta = {1900, 300};
        page.onBegin = [this] { heard.push_back(-1); };
        page.onEnd = [this] { heard.push_back(-2); };
        page.onFinish = [this](int p) {
            heard.push_back(p);
            xAtFinish = X();
        };
        engine.RunFrame(kFrame);
    }

    float X() const { return content.anchoredPosition.x; }
    // Past the end of a snap: 0.3f is a little more than six frames.
    void Settle() { Frames(7, kFrame); }

    void Push(platform::PointerInput::Phase phase, Vec2 at) {
        platform::Input::Of(engine).Push(platform::PointerInput{phase, 0, 0, at});
        engine.RunFrame(kFrame);
    }
    // A press at x = 300 moved by dx across `steps` frames, then let go.
    void Swipe(float dx, int steps = 4) {
        using Phase = platform::PointerInput::Phase;
        Push(Phase::Press, {300, 150});
        for (int i = 1; i <= steps; ++i) Push(Phase::Move, {300 + dx * static_cast<float>(i) / steps, 150});
        Push(Phase::Release, {300 + dx, 150});
    }
    std::vector<int> Heard() { return std::exchange(heard, {}); }

    platform::SceneObject& canvas = platform::CreateUIObject(engine, "Canvas");
    platform::SceneObject& viewObject = platform::CreateUIObject(engine, "Pages", &canvas);
    platform::ScrollView& scroll = *viewObject.AddComponent<platform::ScrollView>();
    UIScrollPage& page = *viewObject.AddComponent<UIScrollPage>();
    platform::UIRect& content = RectOf(platform::CreateUIObject(engine, "Content", &viewObject));
    std::vector<int> heard;  // onBegin as -1, onEnd as -2, onFinish as its page
    float xAtFinish = 0;
};

TEST_F(UIScrollPageTest, StartTakesTheScrollViewAndThePageWidth) {
    EXPECT_EQ(page.target.Get(), &scroll);
    EXPECT_FLOAT_EQ(page.viewWidth, 600);
    page.MoveToPage(99);
    EXPECT_EQ(page.currentPage, 4) << "ceil(1900 / 600)";
    EXPECT_EQ(Heard(), std::vector<int>{4});
}

TEST_F(UIScrollPageTest, ASwipeLongerThanTheThresholdTurnsAtOnceAndSnapsOverTheSpringTime) {
    scroll.movementType = platform::ScrollView::MovementType::Unrestricted;
    Swipe(-100);
    EXPECT_EQ(page.currentPage, 1);
    EXPECT_EQ(Heard(), (std::vector<int>{-1, -2})) << "exactly the threshold: no turn";
    EXPECT_LT(X(), -50) << "the drag moved the content";
    Settle();
    EXPECT_FLOAT_EQ(X(), 0) << "sprung back to where the drag began";

    Swipe(-101);
    EXPECT_EQ(page.currentPage, 2);
    EXPECT_EQ(Heard(), (std::vector<int>{-1, 2, -2})) << "the turn comes before the end of the drag";
    EXPECT_GT(xAtFinish, -600) << "told before the snap ran";
    engine.RunFrame(kFrame);
    EXPECT_GT(X(), -600);
    EXPECT_LT(X(), xAtFinish);
    Settle();
    EXPECT_FLOAT_EQ(X(), -600);

    Swipe(150);  // to the right: back a page
    EXPECT_EQ(page.currentPage, 1);
    EXPECT_EQ(Heard(), (std::vector<int>{-1, 1, -2}));
    Settle();
    EXPECT_FLOAT_EQ(X(), 0);
    Swipe(150);  // nothing before the first page: the scroll view's spring alone
    EXPECT_EQ(page.currentPage, 1);
    EXPECT_EQ(Heard(), (std::vector<int>{-1, -2}));
}

TEST_F(UIScrollPageTest, AFlungContentStopsOnThePage) {
    ASSERT_TRUE(scroll.inertia);
    Swipe(-400, 2);  // fast: the scroll view would coast on for a while
    EXPECT_EQ(page.currentPage, 2);
    Frames(20, kFrame);
    EXPECT_FLOAT_EQ(X(), -600);
}

TEST_F(UIScrollPageTest, PagesAreAWidthAndTheOffsetApart) {
    struct Case {
        bool isAbsolute;
        float dragStart;  // where the content is when the drag begins, on page 2
        float snapped;    // where the swipe to page 3 takes it
    };
    const Case cases[] = {
        {true, -650, -1240},        // the page's own place: 2 × (600 + 20)
        {false, -650, -650 - 620},  // one page from where the drag began
    };
    scroll.movementType = platform::ScrollView::MovementType::Unrestricted;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isAbsolute);
        page.offset = 20;
        page.isAbsolute = c.isAbsolute;
        page.currentPage = 2;
        content.anchoredPosition = Vec2{c.dragStart, 0};
        Swipe(-120);
        EXPECT_EQ(page.currentPage, 3);
        Settle();
        EXPECT_FLOAT_EQ(X(), c.snapped);
        EXPECT_FLOAT_EQ(page.position.x, c.snapped);
    }
}

TEST_F(UIScrollPageTest, MoveToPageClampsAndSkipsTheCurrentPage) {
    page.offset = 20;
    for (int to : {0, 1, -5}) page.MoveToPage(to);
    EXPECT_EQ(Heard(), std::vector<int>{}) << "all of them page 1";
    content.anchoredPosition = Vec2{0, 7};
    page.MoveToPage(3);
    EXPECT_EQ(page.currentPage, 3);
    EXPECT_EQ(Heard(), std::vector<int>{3});
    Settle();
    EXPECT_FLOAT_EQ(X(), -1240) << "always the absolute place";
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 7);
    page.MoveToPage(99);
    EXPECT_EQ(page.currentPage, 4);
    EXPECT_EQ(Heard(), std::vector<int>{4});
}

TEST_F(UIScrollPageTest, OnTheLastPageASwipeOnNeitherTurnsNorSnaps) {
    scroll.movementType = platform::ScrollView::MovementType::Unrestricted;
    scroll.inertia = false;
    page.MoveToPage(4);
    Settle();
    Heard();
    Swipe(-200);
    EXPECT_EQ(page.currentPage, 4);
    EXPECT_EQ(Heard(), (std::vector<int>{-1, -2}));
    const float left = X();
    EXPECT_LT(left, -1900);
    Frames(10, kFrame);
    EXPECT_FLOAT_EQ(X(), left);
}

TEST_F(UIScrollPageTest, ADragTakesTheContentFromARunningSnap) {
    scroll.movementType = platform::ScrollView::MovementType::Unrestricted;
    page.MoveToPage(2);
    engine.RunFrame(kFrame);
    using Phase = platform::PointerInput::Phase;
    Push(Phase::Press, {300, 150});
    Push(Phase::Move, {320, 150});  // the drag begins
    const float held = X();
    EXPECT_GT(held, -600);
    Frames(10, kFrame);
    EXPECT_FLOAT_EQ(X(), held) << "the snap gave way";
    EXPECT_FLOAT_EQ(page.position.x, held);
    Push(Phase::Release, {320, 150});
    Settle();
    EXPECT_FLOAT_EQ(X(), held) << "a short swipe springs back to where it was taken";
}

TEST_F(UIScrollPageTest, WithoutAContentOrAWidthThereIsNothingToTurn) {
    page.viewWidth = 0;
    page.MoveToPage(3);
    Swipe(-300);
    EXPECT_EQ(page.currentPage, 1) << "one page";
    EXPECT_EQ(Heard(), (std::vector<int>{-1, -2}));

    scroll.content = nullptr;
    page.viewWidth = 600;
    Swipe(-300);
    page.MoveToPage(3);
    EXPECT_EQ(page.currentPage, 1);
    EXPECT_EQ(Heard(), std::vector<int>{});
}

}  // namespace
}  // namespace host
