// The page, number and marquee scrollers as scripts reach them, the first
// two built from the example game's own templates.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Files.h"
#include "platform/scene/SceneObject.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "support/ScriptFixture.h"
#include "widgets/UIInfiniteScroller.h"
#include "widgets/UIScrollNumber.h"
#include "widgets/UIScrollPage.h"

namespace host {
namespace {

// The cast is unchecked, so the object's transform has to be a UIRect; with any other transform
// the result is undefined.
platform::UIRect& RectOf(platform::SceneObject& object) {
    return static_cast<platform::UIRect&>(object.GetTransform());
}

class ScrollerScriptTest : public test::ScriptFixture {
protected:
    platform::SceneObject& FromTemplate(const std::string& name) {
        // The literals join at compile time, so HOST_SOURCE_DIR has to be a string literal. The
        // path is also given to Parse beside the text read from it.
        const std::string path = HOST_SOURCE_DIR "/examples/demo/assets/ui/banner/" + name;
        return platform::ObjectTemplate::Parse(platform::ReadWholeFile(path), path).Instantiate(engine);
    }
};

TEST_F(ScrollerScriptTest, ScriptsTurnPagesAndHearTheTurn) {
    platform::SceneObject& banner = FromTemplate("banner.prefab");
    engine.RunFrame(0.1);
    SetGlobal("page", banner.GetComponent<UIScrollPage>());
    Run(R"(
        page.onFinish = function(p) turned = p end
        page:MoveToPage(3)
    )");
    // No frame has run since MoveToPage, so both the callback and currentPage have to be settled
    // within the call itself.
    EXPECT_EQ(Eval<int>("turned"), 3);
    EXPECT_EQ(Eval<int>("page.currentPage"), 3);
    // The slide gets four frames, 0.4 s in all, to bring the content to x = -1200.
    Frames(4, 0.1);
    EXPECT_FLOAT_EQ(RectOf(*banner.Find("Content")).anchoredPosition.x, -1200);
    Run("page.onFinish = function() error('no page') end");
    // An error raised in onFinish comes back out of MoveToPage to the calling script, and does not
    // undo the turn.
    EXPECT_NE(ErrorOf("page:MoveToPage(1)").find("no page"), std::string::npos);
    EXPECT_EQ(Eval<int>("page.currentPage"), 1) << "the turn was made before the script heard it";
}

TEST_F(ScrollerScriptTest, ScriptsRollANumberAndHearItStop) {
    platform::SceneObject& roller = FromTemplate("roller.prefab");
    engine.RunFrame(0.1);
    SetGlobal("number", roller.GetComponent<UIScrollNumber>());
    Run(R"(
        number.count = 5
        number.time = 0.5
        number.ease = UITween.Linear
        number:Play("4", function() stopped = true end)
    )");
    // Four frames make 0.4 s, short of the 0.5 s set, so the callback must not have run yet; the
    // fifth frame reaches it.
    Frames(4, 0.1);
    EXPECT_TRUE(Eval<bool>("stopped == nil"));
    engine.RunFrame(0.1);
    EXPECT_TRUE(Eval<bool>("stopped"));
    platform::SceneObject* content = roller.Find("Viewport/Content");
    // The content ends 5 * 110 = 550 units up, so the item lying at y = -550 inside it is the one
    // brought to the top of the view.
    EXPECT_FLOAT_EQ(RectOf(*content).anchoredPosition.y, 5 * 110);
    bool shown = false;
    // Hidden items are passed over, and shown stays false if no active item lies at exactly -550.
    for (const auto& item : content->Children())
        if (item->ActiveInHierarchy() && RectOf(*item).anchoredPosition.y == -5 * 110)
            shown = item->GetComponent<platform::Text>()->text == "4";
    EXPECT_TRUE(shown) << "the result at the top of the view";
    EXPECT_NE(ErrorOf("number.count = 0; number:Play('1')").find("count must be 1 to 10000, not 0"), std::string::npos);
}

TEST_F(ScrollerScriptTest, ScriptsStartAndStopAMarquee) {
    platform::SceneObject& strip = platform::CreateUIObject(engine, "Strip");
    auto& marquee = *strip.AddComponent<UIInfiniteScroller>();
    SetGlobal("marquee", &marquee);
    // The marquee is stopped before its first frame, so the speed must not move it yet.
    Run("marquee.speed = {50, 0}; marquee:Stop()");
    engine.RunFrame(0.25);
    EXPECT_FLOAT_EQ(platform::Vec2(RectOf(strip).anchoredPosition).x, 0);
    Run("marquee:Play()");
    engine.RunFrame(0.25);
    // 50 units a second for 0.25 s is 12.5, and a positive speed moves the strip to the left. The
    // 0.25 s spent stopped is not made up for.
    EXPECT_FLOAT_EQ(platform::Vec2(RectOf(strip).anchoredPosition).x, -12.5f);
}

}  // namespace
}  // namespace host
