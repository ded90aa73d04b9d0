/*
 * Checks a component that adds up the sizes of registered rows and writes the result to a target
 * rectangle. The fixture builds a list from a template, registers its three rows with AddRect and
 * shares the component with scripts as "content". The tests then change fields or rows, call
 * Caculate and read the target's sizeDelta, either from C++ or through Lua.
 */
#include "widgets/UIContentSize.h"

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/UIRect.h"
#include "support/ScriptFixture.h"

namespace host {
namespace {

using platform::UIRect;

UIRect& RectOf(platform::SceneObject& object) { return static_cast<UIRect&>(object.GetTransform()); }

// A list holding rows of 40 and 60 and an inactive one of 100; the rows are
// 300, 200 and 50 wide.
const char* const kList = R"({"name": "List",
  "components": [{"type": "UIRect", "sizeDelta": [500, 10]},
                 {"type": "UIContentSize", "targetRect": {"object": ""}, "heigthOffset": 10}],
  "children": [
    {"name": "A", "components": [{"type": "UIRect", "sizeDelta": [300, 40]}]},
    {"name": "B", "components": [{"type": "UIRect", "sizeDelta": [200, 60]}]},
    {"name": "C", "active": false, "components": [{"type": "UIRect", "sizeDelta": [50, 100]}]}]
})";

class UIContentSizeTest : public test::ScriptFixture {
protected:
    UIContentSizeTest() {
        // The inactive row C is registered as well, so that the sums have something to leave out.
        for (const char* row : {"A", "B", "C"}) content.AddRect(&RectOf(*list.Find(row)));
        SetGlobal("content", &content);
        // A frame runs here so that the component is past its start before a test body begins.
        engine.RunFrame(0.1);
    }

    // Members are initialised in the order they are declared, so the list has to stay above the
    // two references taken from it.
    platform::SceneObject& list = platform::ObjectTemplate::Parse(kList, "list.json").Instantiate(engine);
    UIContentSize& content = *list.GetComponent<UIContentSize>();
    UIRect& target = RectOf(list);
};

TEST_F(UIContentSizeTest, SumsTheActiveChildrenWithTheLeastHeight) {
    // The cases share one component and one target, so each height has to be worked out afresh and
    // not added to the last one: the target goes 200, 110, 110.
    struct Case {
        bool elideFirst;
        float firstHight;
        float height;
    };
    const Case cases[] = {
        {true, 200, 200},   // the least height wins over 40 + 60 + 10
        {false, 200, 110},  // ignored without elideFirst
        {true, 100, 110},   // a least height below the sum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.elideFirst) + " " + std::to_string(c.firstHight));
        content.elideFirst = c.elideFirst;
        content.firstHight = c.firstHight;
        content.Caculate();
        EXPECT_EQ(static_cast<platform::Vec2>(target.sizeDelta), (platform::Vec2{500, c.height})) << "the width stays";
    }
}

TEST_F(UIContentSizeTest, ScriptsAddRowsAndSetTheWidthToo) {
    platform::SceneObject& extra = platform::CreateUIObject(engine, "D", &list);
    RectOf(extra).sizeDelta = platform::Vec2{25, 15};
    SetGlobal("extra", &RectOf(extra));
    Run("content.elideWidth = true; content.widthOffset = 5; content:AddRect(extra); content:Caculate()");
    // The width is 300 + 200 + 25 + 5 = 530 and the height 40 + 60 + 15 + 10 = 125, where the 10
    // is the template's heigthOffset.
    EXPECT_EQ(static_cast<platform::Vec2>(target.sizeDelta), (platform::Vec2{530, 125}));
    // The row stays registered; being inactive is enough to drop it, which leaves 200 + 25 + 5 =
    // 230 by 60 + 15 + 10 = 85.
    list.Find("A")->SetActive(false);
    Run("content:Caculate()");
    EXPECT_EQ(static_cast<platform::Vec2>(target.sizeDelta), (platform::Vec2{230, 85})) << "computed on each call";
}

TEST_F(UIContentSizeTest, ResettingClearsTheOffsetsAndPutsBackTheTarget) {
    platform::SceneObject& other = platform::CreateUIObject(engine, "Other");
    SetGlobal("other", &RectOf(other));
    Run("content.widthOffset = 7; content.targetRect = other; content:Resetting()");
    // The script never touched this one: it falls from the template's 10, so Resetting goes to 0
    // and not to the loaded value.
    EXPECT_EQ(content.heigthOffset, 0);
    EXPECT_EQ(content.widthOffset, 0);
    EXPECT_EQ(content.targetRect.Get(), &target);
}

TEST_F(UIContentSizeTest, AMissingTargetIsToldOnceAtTheStart) {
    // The capture has to exist before the first frame, or the message logged at the start would be
    // missed.
    platform::ScopedCapture log;
    platform::SceneObject& lone = platform::CreateUIObject(engine, "Lone");
    auto& orphan = *lone.AddComponent<UIContentSize>();
    // With a row registered, the target is the only thing lacking when Caculate is called below.
    orphan.AddRect(&target);
    Frames(3, 0.1);
    orphan.Caculate();
    EXPECT_EQ(log->Texts(), std::vector<std::string>{"Parent Is Null"});
    EXPECT_EQ(log->Lines()[0].level, platform::LogLevel::Error);
}

}  // namespace
}  // namespace host
