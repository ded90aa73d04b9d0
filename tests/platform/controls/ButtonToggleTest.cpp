// Buttons, toggles and toggle groups driven through their click handlers.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "platform/controls/Button.h"
#include "platform/controls/Toggle.h"
#include "platform/controls/ToggleGroup.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UIRect.h"

namespace host::platform {
namespace {

using testing::ElementsAre;

// Tests call the click handlers directly, so no pointer routing is involved and a frame passes
// only where a test runs one. All toggles made here report into the same list, so the order of its
// entries is the order in which they switched.
class ButtonToggleTest : public EngineTest {
protected:
    // A toggle with a check mark, reporting into `changes` as "name:on".
    Toggle& MakeToggle(const std::string& name, ToggleGroup* group = nullptr) {
        SceneObject& object = CreateUIObject(engine, name);
        auto* toggle = object.AddComponent<Toggle>();
        toggle->graphic = CreateUIObject(engine, "Check", &object).AddComponent<Image>();
        toggle->SetGroup(group);
        // Subscribed after SetGroup, so a change caused by the toggle's own joining is not
        // recorded. `name` is captured by copy because the handler outlives this call.
        toggle->onValueChanged.Subscribe([this, name](bool on) { changes.push_back(name + (on ? ":on" : ":off")); });
        return *toggle;
    }

    // Tests clear it between phases, so an expectation covers just the steps since then.
    std::vector<std::string> changes;
};

TEST_F(ButtonToggleTest, AButtonReportsPrimaryClicksWhileInteractable) {
    auto* button = CreateUIObject(engine, "Button").AddComponent<Button>();
    int clicks = 0;
    button->onClick.Subscribe([&] { ++clicks; });
    PointerEventData left, right;
    // `left` keeps the default button, which counts as the primary one.
    right.button = 1;
    button->OnPointerClick(left);
    button->OnPointerClick(right);
    EXPECT_EQ(clicks, 1) << "the right button does not press it";
    button->interactable = false;
    button->OnPointerClick(left);
    // Enabling neither lifts `interactable = false` nor replays the refused click, so the count
    // stays at 1.
    button->SetEnabled(true);
    EXPECT_EQ(clicks, 1);
    // Restored before the component is disabled, so the next refusal can come from the disabled
    // state alone.
    button->interactable = true;
    button->SetEnabled(false);
    button->OnPointerClick(left);
    EXPECT_EQ(clicks, 1) << "nor does a click on a disabled button";
}

TEST_F(ButtonToggleTest, AClickFlipsAToggleAndItsCheckMarkFollows) {
    Toggle& toggle = MakeToggle("A");
    const Graphic& check = *toggle.graphic;
    engine.RunFrame(0.1);
    EXPECT_FALSE(check.Enabled()) << "hidden from the first frame";
    PointerEventData click;
    toggle.OnPointerClick(click);
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_TRUE(check.Enabled());
    toggle.OnPointerClick(click);
    // The second click already turned it off, so this call adds no third entry.
    toggle.SetIsOn(false);
    EXPECT_FALSE(check.Enabled());
    EXPECT_THAT(changes, ElementsAre("A:on", "A:off")) << "setting the value it has reports nothing";
}

TEST_F(ButtonToggleTest, AGroupKeepsOneOnAndTurnsTheOthersOffFirst) {
    auto* group = CreateUIObject(engine, "Group").AddComponent<ToggleGroup>();
    Toggle& a = MakeToggle("A", group);
    Toggle& b = MakeToggle("B", group);
    Toggle& c = MakeToggle("C", group);
    // All three joined while off; by the end of this frame A, the first to join, is on.
    engine.RunFrame(0.1);
    EXPECT_THAT(changes, ElementsAre("A:on")) << "a group without switch-off starts with its first on";
    changes.clear();

    PointerEventData click;
    // A reports off before C reports on, so a listener that follows the reports does not count two
    // toggles on at once.
    c.OnPointerClick(click);
    EXPECT_THAT(changes, ElementsAre("A:off", "C:on"));
    EXPECT_THAT(group->ActiveToggles(), ElementsAre(&c));
    c.OnPointerClick(click);
    EXPECT_TRUE(c.IsOn()) << "the one that is on stays on";

    // Now the same click that was refused above may leave the group with nothing on.
    group->allowSwitchOff = true;
    c.OnPointerClick(click);
    EXPECT_FALSE(group->AnyTogglesOn());
    // Allowing switch-off does not relax the other rule: A going on still turns B off.
    b.SetIsOn(true);
    a.SetIsOn(true);
    EXPECT_THAT(group->ActiveToggles(), ElementsAre(&a));

    // Out of the group, a toggle is on its own again.
    b.SetGroup(nullptr);
    // B went off when A went on, so this is a real change, and A stays on because B no longer
    // belongs to the group.
    b.SetIsOn(true);
    EXPECT_TRUE(a.IsOn());
    EXPECT_TRUE(b.IsOn());
    // Reaches members only: A goes off, while B keeps its value.
    group->SetAllTogglesOff();
    EXPECT_FALSE(a.IsOn());
    EXPECT_TRUE(b.IsOn());
}

TEST_F(ButtonToggleTest, AToggleThatJoinsWhileOnTurnsTheOthersOff) {
    auto* group = CreateUIObject(engine, "Group").AddComponent<ToggleGroup>();
    Toggle& a = MakeToggle("A", group);
    a.SetIsOn(true);
    // B goes on outside the group, so both are on until it joins.
    Toggle& b = MakeToggle("B");
    b.SetIsOn(true);
    changes.clear();
    // The newcomer wins. B's own value does not change, so A's switch is the one report.
    b.SetGroup(group);
    EXPECT_THAT(changes, ElementsAre("A:off"));
    // A disabled toggle leaves the group until it is enabled again.
    b.SetEnabled(false);
    // With B disabled the group does not see it, so both can be on.
    a.SetIsOn(true);
    EXPECT_TRUE(b.IsOn());
    // Enabling joins again under the same rule as SetGroup: B stays on and A goes off.
    b.SetEnabled(true);
    EXPECT_FALSE(a.IsOn());
}

TEST_F(ButtonToggleTest, TogglesOfATemplateJoinTheGroupTheyReferTo) {
    // Reference paths start at the object that holds the component: ".." is the parent, "Mark" a
    // child, and "../A/Mark" goes through the parent into a sibling. B starts on through its
    // `isOn` field.
    const char* const tabs = R"({"name": "Tabs", "components": [{"type": "ToggleGroup"}],
      "children": [
        {"name": "A", "components": [{"type": "Toggle", "group": {"object": ".."}, "graphic": {"object": "Mark"}}],
         "children": [{"name": "Mark", "components": [{"type": "UIRect"}, {"type": "Image"}]}]},
        {"name": "B", "components": [{"type": "Toggle", "isOn": true, "group": {"object": ".."},
                                      "graphic": {"object": "../A/Mark"}}]}]})";
    SceneObject& made = ObjectTemplate::Parse(tabs, "tabs.json").Instantiate(engine);
    auto* a = made.Find("A")->GetComponent<Toggle>();
    auto* b = made.Find("B")->GetComponent<Toggle>();
    ASSERT_EQ(a->Group(), made.GetComponent<ToggleGroup>());
    EXPECT_EQ(b->Group(), a->Group());
    EXPECT_EQ(a->graphic.Get(), made.Find("A/Mark")->GetComponent<Image>());
    EXPECT_EQ(b->graphic.Get(), a->graphic.Get()) << "up, then down";
    // No frame has run since Instantiate, so membership must already work for A's click to turn B
    // off.
    PointerEventData click;
    a->OnPointerClick(click);
    EXPECT_TRUE(a->IsOn());
    EXPECT_FALSE(b->IsOn());
}

}  // namespace
}  // namespace host::platform
