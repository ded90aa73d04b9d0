// The dropdown built from a template: its references into its own tree, the
// list it opens with a row per option, choosing a row and closing.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "platform/base/Log.h"
#include "platform/controls/Dropdown.h"
#include "platform/controls/Toggle.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace host::platform {
namespace {

using testing::ElementsAre;

// The list's template holds one 30 high row: a toggle with a check mark and a text.
const char* const kDropdown = R"({"name": "Choice",
  "components": [{"type": "UIRect", "sizeDelta": [200, 40]},
                 {"type": "Dropdown", "captionText": {"object": "Label"}, "template": {"object": "Template"},
                  "item": {"object": "Template/Rows/Item"}, "itemText": {"object": "Template/Rows/Item/Text"}}],
  "children": [
    {"name": "Label", "components": [{"type": "UIRect"}, {"type": "Text"}]},
    {"name": "Template", "active": false,
     "components": [{"type": "UIRect", "pivot": [0.5, 1], "anchoredPosition": [0, -20], "sizeDelta": [200, 30]}],
     "children": [{"name": "Rows", "components": [{"type": "UIRect", "sizeDelta": [200, 30]}],
       "children": [{"name": "Item",
         "components": [{"type": "UIRect", "sizeDelta": [200, 30]}, {"type": "Image", "color": [0.9, 0.9, 0.9]},
                        {"type": "Toggle", "graphic": {"object": "Check"}}],
         "children": [{"name": "Check", "components": [{"type": "UIRect"}, {"type": "Image"}]},
                      {"name": "Text", "components": [{"type": "UIRect"}, {"type": "Text", "fontSize": 20}]}]}]}]}]
})";

// A later kind of dropdown that fills in more of each row.
class MarkedDropdown : public Dropdown {
public:
    // One "index:text" entry for each row, in the order the rows were created.
    std::vector<std::string> made;

protected:
    // Reads the text back from the row instead of from the options, so an entry is right only if
    // the row was filled before the hook ran.
    void OnRowCreated(SceneObject& row, int index) override {
        made.push_back(std::to_string(index) + ":" + row.Find("Text")->GetComponent<Text>()->text);
    }
};

// Each test starts with a dropdown of three options that has been through one frame. Clicks go
// straight to the handlers, and the open list is found by its name below the dropdown's object.
class DropdownTest : public EngineTest {
protected:
    // Members are initialised before this body runs, so `dropdown` already refers into the built
    // tree. The listener comes after the options, so `values` holds nothing from the setup.
    DropdownTest() {
        dropdown.AddOption("red");
        dropdown.AddOption("green");
        dropdown.AddOption("blue");
        dropdown.onValueChanged.Subscribe([this](int v) { values.push_back(v); });
        engine.RunFrame(0.1);
    }

    void ClickOn(Component& target) {
        PointerEventData pointer;
        // A cast to a reference throws if the component takes no clicks, so a wrong target fails
        // the test instead of passing unnoticed.
        dynamic_cast<IPointerClickHandler&>(target).OnPointerClick(pointer);
    }
    // Null when there is no list, which tests also use to check that a closed one is gone.
    SceneObject* List() const { return root.Find("Dropdown List"); }
    // Finds the i-th active row, or null when the list is missing or has fewer rows. Inactive
    // children use up no index, because `seen` advances only after the active check: with one
    // inactive child in front, Row(0) returns the second child.
    SceneObject* Row(int i) const {
        SceneObject* rows = List() ? List()->Find("Rows") : nullptr;
        if (!rows) return nullptr;
        int seen = 0;
        for (auto& child : rows->Children())
            if (child->ActiveSelf() && seen++ == i) return child.get();
        return nullptr;
    }

    // Must stay above `dropdown`, which is initialised from it.
    SceneObject& root = ObjectTemplate::Parse(kDropdown, "dropdown.json").Instantiate(engine);
    Dropdown& dropdown = *root.GetComponent<Dropdown>();
    std::vector<int> values;
};

TEST_F(DropdownTest, TemplateReferencesLeadIntoItsOwnTree) {
    EXPECT_EQ(dropdown.captionText.Get(), root.Find("Label")->GetComponent<Text>());
    EXPECT_EQ(dropdown.templateObject.Get(), root.Find("Template"));
    // The path shows that the reference leads to the template's own text and not to a copy in an
    // opened list.
    EXPECT_EQ(dropdown.itemText->Owner().Path(), "Choice/Template/Rows/Item/Text");
    EXPECT_EQ(dropdown.captionText->text, "red") << "the caption shows the chosen option";
    EXPECT_FALSE(dropdown.IsExpanded());
}

TEST_F(DropdownTest, OpeningMakesARowPerOptionFromTheItem) {
    // A second dropdown on the same object, which takes ownership of it. It borrows the first
    // one's template and item, and works without a caption text.
    auto* marked = root.AddComponent(std::make_unique<MarkedDropdown>());
    auto& other = static_cast<MarkedDropdown&>(*marked);
    other.templateObject = dropdown.templateObject;
    other.item = dropdown.item;
    other.itemText = dropdown.itemText;
    for (const char* o : {"one", "two"}) other.AddOption(o);
    ClickOn(other);
    ASSERT_TRUE(other.IsExpanded());
    EXPECT_THAT(other.made, ElementsAre("0:one", "1:two")) << "the hook sees each row filled";
    // Closing takes effect at once but the list object goes with the frame. It has to be gone
    // before the next part, since List() searches by name and could find the old one.
    other.Hide();
    engine.RunFrame(0.1);

    ClickOn(dropdown);
    ASSERT_NE(List(), nullptr);
    EXPECT_TRUE(List()->ActiveInHierarchy());
    ASSERT_NE(List()->GetComponent<Canvas>(), nullptr);
    EXPECT_TRUE(List()->GetComponent<Canvas>()->overrideSorting) << "drawn over what comes after the dropdown";
    EXPECT_NE(List()->GetComponent<GraphicRaycaster>(), nullptr);
    EXPECT_FALSE(root.Find("Template")->ActiveSelf()) << "the template itself stays hidden";
    // Opening selects the dropdown's object; that selection is what a later deselection takes away
    // to close the list.
    EXPECT_EQ(EventSystem::Of(engine).Selected(), &root);
    engine.RunFrame(0.1);
    ASSERT_EQ(List()->Find("Rows")->Children().size(), 3u) << "the copy of the item went with the frame";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        SceneObject* row = Row(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Find("Text")->GetComponent<Text>()->text, dropdown.options[static_cast<size_t>(i)].text);
        EXPECT_EQ(row->Find("Text")->GetComponent<Text>()->fontSize, 20) << "copied with the item's values";
        EXPECT_EQ(row->GetComponent<Toggle>()->graphic.Get(), row->Find("Check")->GetComponent<Image>())
            << "references inside the item lead inside the row";
        // Rows are 30 high and stacked downwards from the top: y is 0, -30 and -60.
        EXPECT_FLOAT_EQ(static_cast<UIRect&>(row->GetTransform()).anchoredPosition.y, -30.0f * static_cast<float>(i));
    }
    // Three rows of 30; the template's container is 30 high and the copy grows to fit.
    EXPECT_FLOAT_EQ(static_cast<UIRect&>(List()->Find("Rows")->GetTransform()).sizeDelta.y, 90);
}

TEST_F(DropdownTest, ChoosingARowSetsTheValueAndCloses) {
    ClickOn(dropdown);
    engine.RunFrame(0.1);
    // The click goes to whichever component was added to the row last, so that one has to be a
    // click handler.
    ClickOn(*Row(2)->GetComponents<Component>().back());
    EXPECT_THAT(values, ElementsAre(2));
    EXPECT_EQ(dropdown.captionText->text, "blue");
    EXPECT_FALSE(dropdown.IsExpanded());
    // IsExpanded is already false here, but the list object is removed only with the frame.
    engine.RunFrame(0.1);
    EXPECT_EQ(List(), nullptr);

    // The last index is 2, so 7 becomes 2. That is the current value, and nothing is reported.
    dropdown.SetValue(7);
    EXPECT_EQ(dropdown.Value(), 2) << "kept to the options";
    dropdown.SetValue(0);
    // The value is already 0, so clearing empties the caption without another report; `values`
    // ends as 2, 0.
    dropdown.ClearOptions();
    EXPECT_EQ(dropdown.captionText->text, "");
    EXPECT_THAT(values, ElementsAre(2, 0));
}

TEST_F(DropdownTest, ASecondClickOrADeselectionCloses) {
    ClickOn(dropdown);
    // No frame lies between the clicks: the first must have opened the list fully for the second
    // to close it.
    ClickOn(dropdown);
    EXPECT_FALSE(dropdown.IsExpanded());
    ClickOn(dropdown);
    EXPECT_EQ(EventSystem::Of(engine).Selected(), &root);
    // Selecting another object deselects the dropdown, and that alone closes the list.
    EventSystem::Of(engine).SetSelected(&CreateUIObject(engine, "Elsewhere"));
    EXPECT_FALSE(dropdown.IsExpanded());
    dropdown.interactable = false;
    ClickOn(dropdown);
    EXPECT_FALSE(dropdown.IsExpanded());
    // Opening and closing without a choice report no value.
    EXPECT_TRUE(values.empty());
}

TEST_F(DropdownTest, AHandlerThatDestroysTheDropdownLeavesNothingBehind) {
    // Destroys the whole tree from inside the dropdown's own notification, while the row's click
    // is still being handled.
    dropdown.onValueChanged.Subscribe([this](int) { engine.Destroy(root); });
    ClickOn(dropdown);
    engine.RunFrame(0.1);
    // A Ref turns false once its object is destroyed, so it can be tested after the frame.
    // `choice` is a plain reference and may be used only until that frame runs.
    Ref<SceneObject> row = Row(1);
    Component& choice = *row->GetComponents<Component>().back();
    ClickOn(choice);
    ClickOn(choice);  // a second click in the same frame finds the list closed
    EXPECT_THAT(values, ElementsAre(1));
    engine.RunFrame(0.1);
    EXPECT_FALSE(row);
    // The list hangs below the dropdown's object, so it goes with it and no root remains.
    EXPECT_TRUE(engine.Roots().empty());
}

TEST_F(DropdownTest, AReferenceThatLeadsNowhereIsWarnedAboutAndLeftEmpty) {
    // Collects log output so that the warnings can be checked as text.
    ScopedCapture log;
    const char* const broken = R"({"name": "Broken", "components": [
        {"type": "Toggle", "graphic": {"object": "../Nothing"}, "group": {"object": ""}}]})";
    SceneObject& made = ObjectTemplate::Parse(broken, "broken.json").Instantiate(engine);
    auto* toggle = made.GetComponent<Toggle>();
    EXPECT_EQ(toggle->graphic.Get(), nullptr);
    EXPECT_EQ(toggle->Group(), nullptr);
    // The two warnings differ: one reference finds no object, the other finds an object without
    // the needed component. Both leave the field null and the toggle usable.
    EXPECT_TRUE(
        log->Contains("broken.json: object 'Broken': field 'graphic' refers to '../Nothing', which is not there"));
    EXPECT_TRUE(log->Contains("broken.json: object 'Broken': field 'group' refers to '', which lacks what it holds"));

    // A value of the wrong kind is refused by Parse, before anything is built: a number as a path,
    // and a reference for a plain bool. A path that leads nowhere shows up only on Instantiate.
    for (const char* bad : {R"({"name": "A", "components": [{"type": "Toggle", "graphic": {"object": 3}}]})",
                            R"({"name": "A", "components": [{"type": "Toggle", "isOn": {"object": "B"}}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ObjectTemplate::Parse(bad, "bad.json"), TemplateError);
    }
}

}  // namespace
}  // namespace host::platform
