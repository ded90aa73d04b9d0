#include "util/UIDebug.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "support/ScriptFixture.h"

namespace host {
namespace {

using Lines = std::vector<std::string>;

Lines Shown() { return {UIDebug::Lines().begin(), UIDebug::Lines().end()}; }

class UIDebugTest : public test::ScriptFixture {
protected:
    UIDebugTest() { UIDebug::Clear(); }
    ~UIDebugTest() override { UIDebug::Clear(); }

    // The texts and top-left corners of the overlay's active labels, in order.
    struct Label {
        std::string text;
        platform::Vec2 at;
        friend bool operator==(const Label&, const Label&) = default;
        friend std::ostream& operator<<(std::ostream& os, const Label& l) {
            return os << l.text << "@" << l.at.x << "," << l.at.y;
        }
    };
    std::vector<Label> Labels() const {
        std::vector<Label> labels;
        platform::SceneObject* overlay = engine.Find("UIDebug");
        if (!overlay) return labels;
        for (const auto& child : overlay->Children()) {
            if (!child->ActiveSelf()) continue;
            const auto& rect = static_cast<const platform::UIRect&>(child->GetTransform());
            const platform::Vec2 at = rect.anchoredPosition;
            labels.push_back({child->GetComponent<platform::Text>()->text, {at.x, -at.y}});
        }
        return labels;
    }
};

TEST_F(UIDebugTest, TextsBecomeLinesAndListsOneLine) {
    struct Case {
        std::string chunk;
        Lines lines;
    };
    const Case cases[] = {
        {"UIDebug.Log('one')", {"one"}},
        {"UIDebug.Log('a\\nb\\n\\nc')", {"a", "b", "", "c"}},
        {"UIDebug.Log('a\\n')", {"a", ""}},
        {"UIDebug.Log('')", {}},
        {"UIDebug.Log({1, 'two', true, 2.5})", {"1, two, true, 2.5"}},
        {"UIDebug.Log({'a\\nb'})", {"a\nb"}},  // one line, as given
        {"UIDebug.Log({})", {""}},
        {"Util.LogUI('from Util')", {"from Util"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        UIDebug::Clear();
        Run(c.chunk);
        EXPECT_EQ(Shown(), c.lines);
    }
    Run("UIDebug.Clear()");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(UIDebugTest, BadValuesAreScriptErrors) {
    EXPECT_NE(ErrorOf("UIDebug.Log(nil)").find("bad argument #1"), std::string::npos);
    EXPECT_NE(ErrorOf("UIDebug.Log({setmetatable({}, {__tostring = function() return {} end})})")
                  .find("'tostring' gave no text for value 1"),
              std::string::npos);
    EXPECT_NE(
        ErrorOf("UIDebug.Log({setmetatable({}, {__tostring = function() error('no name') end})})").find("no name"),
        std::string::npos);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(UIDebugTest, KeepsTheLatest21Lines) {
    for (int i = 1; i <= 25; ++i) UIDebug::Log(std::to_string(i));
    Lines expected;
    for (int i = 5; i <= 25; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(Shown(), expected);
    engine.RunFrame(0.1);
    const auto labels = Labels();
    ASSERT_EQ(labels.size(), 42u);
    EXPECT_EQ(labels.back(), (Label{"25", {4, 4 + 17 * 20}}));
}

TEST_F(UIDebugTest, EachLineIsDrawnTwiceAPixelApart) {
    UIDebug::Log("first\nsecond");
    engine.RunFrame(0.1);
    EXPECT_EQ(Labels(),
              (std::vector<Label>{{"first", {5, 5}}, {"first", {4, 4}}, {"second", {5, 22}}, {"second", {4, 21}}}));
    platform::SceneObject* overlay = engine.Find("UIDebug");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->GetComponent<platform::Canvas>()->IsRootCanvas());
    for (const auto& child : overlay->Children())
        EXPECT_EQ(child->GetComponent<platform::Text>()->color, (platform::Color{1, 0, 0, 1}));
    UIDebug::Clear();
    UIDebug::Log("only");
    engine.RunFrame(0.1);
    EXPECT_EQ(Labels(), (std::vector<Label>{{"only", {5, 5}}, {"only", {4, 4}}})) << "the labels follow the lines";
}

TEST_F(UIDebugTest, OneOverlayAtATimeAndTheLinesOutliveIt) {
    EXPECT_EQ(engine.Find("UIDebug"), nullptr);
    UIDebug::Log("made");
    UIDebug* overlay = UIDebug::CreateInstance();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->Owner().Name(), "UIDebug");
    EXPECT_TRUE(Eval<bool>("UIDebug.CreateInstance() ~= nil"));
    EXPECT_EQ(UIDebug::CreateInstance(), overlay);
    engine.Destroy(overlay->Owner());
    engine.RunFrame(0.1);
    EXPECT_EQ(Shown(), Lines{"made"});
    UIDebug::Log("again");
    engine.RunFrame(0.1);
    EXPECT_EQ(Labels().size(), 4u) << "a new overlay shows the lines kept";
    EXPECT_NO_THROW(Run("UIDebug.DrawBounds({min = 0, max = 1})"));
}

TEST(UIDebugWithoutEngine, AddsNothing) {
    UIDebug::Clear();
    UIDebug::Log("nobody runs");
    EXPECT_TRUE(Shown().empty());
}

}  // namespace
}  // namespace host
