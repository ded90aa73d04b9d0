// The page and marquee scrollers as scripts reach them.
#include <gtest/gtest.h>

#include "platform/controls/ScrollView.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UIRect.h"
#include "support/ScriptFixture.h"
#include "widgets/UIInfiniteScroller.h"
#include "widgets/UIScrollPage.h"

namespace host {
namespace {

platform::UIRect& RectOf(platform::SceneObject& object) {
    return static_cast<platform::UIRect&>(object.GetTransform());
}

using ScrollerScriptTest = test::ScriptFixture;

TEST_F(ScrollerScriptTest, ScriptsTurnPagesAndHearTheTurn) {
    platform::SceneObject& view = platform::CreateUIObject(engine, "Pages");
    RectOf(view).sizeDelta = {600, 300};
    auto& scroll = *view.AddComponent<platform::ScrollView>();
    auto& page = *view.AddComponent<UIScrollPage>();
    platform::UIRect& content = RectOf(platform::CreateUIObject(engine, "Content", &view));
    content.sizeDelta = {1800, 300};
    scroll.content = &content;
    engine.RunFrame(0.1);
    SetGlobal("page", &page);
    Run(R"(
        page.springStrength = 0
        page.onFinish = function(p) turned = p end
        page:MoveToPage(3)
    )");
    EXPECT_EQ(Eval<int>("turned"), 3);
    EXPECT_EQ(Eval<int>("page.currentPage"), 3);
    Run("page.onFinish = function() error('no page') end");
    EXPECT_NE(ErrorOf("page:MoveToPage(1)").find("no page"), std::string::npos);
    EXPECT_EQ(page.currentPage, 1) << "the turn was made before the script heard it";
}

TEST_F(ScrollerScriptTest, ScriptsStartAndStopAMarquee) {
    platform::SceneObject& strip = platform::CreateUIObject(engine, "Strip");
    auto& marquee = *strip.AddComponent<UIInfiniteScroller>();
    SetGlobal("marquee", &marquee);
    Run("marquee.speed = {50, 0}; marquee:Stop()");
    engine.RunFrame(0.25);
    EXPECT_FLOAT_EQ(platform::Vec2(RectOf(strip).anchoredPosition).x, 0);
    Run("marquee:Play()");
    engine.RunFrame(0.25);
    EXPECT_FLOAT_EQ(platform::Vec2(RectOf(strip).anchoredPosition).x, -12.5f);
}

}  // namespace
}  // namespace host
