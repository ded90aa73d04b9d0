/*
 * Tests the component through which scripts fill and watch a TabrinDropdown on the same object.
 * Options gathered by AddOption reach the control on Refresh, and value changes come back through
 * the functions given to AddEvent. A second function given to AddEvent is called for each row when
 * the list opens, with the control's count as shared state that Hide sets back to 0. Most tests
 * work on one dropdown built from the template above the fixture, and the last on an object
 * without a control.
 */
#include "widgets/UIDropdown.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/LoadedAsset.h"
#include "platform/bundle/BundleAsset.h"
#include "platform/graphics/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "support/ScriptFixture.h"
#include "widgets/TabrinDropdown.h"

namespace host {
namespace {

// A dropdown whose list template holds one 30 high row with a text.
const char* const kDropdown = R"({"name": "Choice",
  "components": [{"type": "UIRect", "sizeDelta": [200, 40]},
                 {"type": "TabrinDropdown", "captionText": {"object": "Label"}, "template": {"object": "Template"},
                  "item": {"object": "Template/Item"}, "itemText": {"object": "Template/Item/Text"}},
                 {"type": "UIDropdown"}],
  "children": [
    {"name": "Label", "components": [{"type": "UIRect"}, {"type": "Text"}]},
    {"name": "Template", "active": false, "components": [{"type": "UIRect", "sizeDelta": [200, 30]}],
     "children": [{"name": "Item", "components": [{"type": "UIRect", "sizeDelta": [200, 30]}],
       "children": [{"name": "Text", "components": [{"type": "UIRect"}, {"type": "Text"}]}]}]}]
})";

class UIDropdownTest : public test::ScriptFixture {
protected:
    UIDropdownTest() {
        SetGlobal("ui", &ui);
        engine.RunFrame(0.1);
    }

    // A loaded asset as scripts hold it, under a global name.
    void SetAsset(const char* name, const platform::BundleAsset& record, Asset::Object object) {
        // The asset object is moved into a shared LoadedAsset and pushed on the Lua stack;
        // lua_setglobal pops it again, so the stack ends as it began.
        platform::lua::PushOwned(state.L(), std::make_shared<LoadedAsset>(Asset(nullptr, record, std::move(object))));
        lua_setglobal(state.L(), name);
    }

    // Takes the texts alone, in order, so that a comparison does not depend on the images.
    std::vector<std::string> ControlOptions() const {
        std::vector<std::string> texts;
        for (const auto& option : control.options) texts.push_back(option.text);
        return texts;
    }

    // The references below are read from this object, so it has to be declared, and thus built,
    // before them.
    platform::SceneObject& root = platform::ObjectTemplate::Parse(kDropdown, "dropdown.json").Instantiate(engine);
    TabrinDropdown& control = *root.GetComponent<TabrinDropdown>();
    UIDropdown& ui = *root.GetComponent<UIDropdown>();
};

using Texts = std::vector<std::string>;

TEST_F(UIDropdownTest, OptionsReachTheControlOnRefresh) {
    Run("ui:AddOption('red'); ui:AddOption('green'); ui:AddOption('red'); ui:AddOption('blue')");
    EXPECT_TRUE(control.options.empty()) << "gathered only";
    // Removing a text that was never added is passed over without an error.
    Run("ui:RemoveOption('red'); ui:RemoveOption('none'); ui:Refresh()");
    EXPECT_EQ(ControlOptions(), (Texts{"green", "red", "blue"})) << "only the first red went";
    // With nothing chosen yet, the caption takes the text of the first option.
    EXPECT_EQ(control.captionText->text, "green");
    Run("ui:Clear()");
    EXPECT_TRUE(control.options.empty());
    // Refresh copies the gathered list again, so options left over there would come back to the
    // control now.
    Run("ui:Refresh()");
    EXPECT_TRUE(control.options.empty()) << "both lists were emptied";
}

TEST_F(UIDropdownTest, OptionsCarryTheirSprites) {
    auto coin = std::make_shared<platform::Sprite>();
    const platform::BundleAsset spriteRecord{platform::AssetKind::Sprite, "icons/coin", {}, {}};
    // This record is of the text kind and has no object, which makes it the asset that AddOption
    // has to refuse as a sprite.
    const platform::BundleAsset textRecord{platform::AssetKind::Text, "hello.txt", "hello", {}};
    SetAsset("coin", spriteRecord, coin);
    SetAsset("hello", textRecord, {});
    Run("ui:AddOption('coin', coin); ui:AddOption('plain', nil); ui:Refresh()");
    ASSERT_EQ(control.options.size(), 2u);
    EXPECT_EQ(control.options[0].image, coin);
    EXPECT_EQ(control.options[1].image, nullptr);
    // The kind is checked as the option is added, not on Refresh, and the error names the asset.
    EXPECT_NE(ErrorOf("ui:AddOption('text', hello)").find("hello.txt is not a sprite"), std::string::npos);
}

TEST_F(UIDropdownTest, EveryAddEventAddsAListener) {
    // The nil passed to AddEvent adds no listener: the later changes are heard by the two real
    // functions and raise no error.
    Run(R"(
        heard = {}
        ui:AddOption('a'); ui:AddOption('b'); ui:AddOption('c'); ui:Refresh()
        ui:AddEvent(nil)
        ui:AddEvent(function(i) heard[#heard + 1] = 'first ' .. i end)
        ui:AddEvent(function(i) heard[#heard + 1] = 'second ' .. i end)
    )");
    control.SetValue(1);
    EXPECT_EQ(Eval<std::string>("table.concat(heard, ',')"), "first 1,second 1");
    // The value goes from 1 to 2, so both listeners hear the change before the direct call adds a
    // third entry.
    Run("heard = {}; ui:ShowDropItem(2)");
    EXPECT_EQ(control.Value(), 2);
    EXPECT_EQ(Eval<std::string>("table.concat(heard, ',')"), "first 2,second 2,second 2")
        << "the listeners on the change, then the latest function directly";
    // Three options make 0 to 2 the valid range, and these two calls lie just outside it at either
    // end.
    Run("heard = {}; ui:ShowDropItem(3); ui:ShowDropItem(-1)");
    EXPECT_EQ(Eval<int>("#heard"), 0) << "no such option";
    // Only the UIDropdown is destroyed. The control lives on, and its value still goes from 2 to 0
    // below, a change that any remaining listener would hear.
    engine.Destroy(ui);
    engine.RunFrame(0.1);
    control.SetValue(0);
    EXPECT_EQ(Eval<int>("#heard"), 0) << "the listeners went with the component";
}

TEST_F(UIDropdownTest, BrocastDecoratesEachRowAndTheCountStartsOverOnClose) {
    // The first function given to AddEvent does nothing here; the second notes each row's text and
    // the name of its object.
    Run(R"(
        rows = {}
        for _, o in ipairs({'a', 'b', 'c'}) do ui:AddOption(o) end
        ui:Refresh()
        ui:AddEvent(function() end, function(text, row) rows[#rows + 1] = text .. '@' .. row.name end)
    )");
    control.Show();
    // Row names carry an index from 0 and the option's text, so this checks that each text is
    // paired with its own row.
    EXPECT_EQ(Eval<std::string>("table.concat(rows, ',')"), "a@Item 0: a,b@Item 1: b,c@Item 2: c");
    EXPECT_EQ(control.count, 3);
    control.Hide();
    EXPECT_EQ(control.count, 0);
    engine.RunFrame(0.1);
    Run("rows = {}");
    // The second opening has to begin at "a" again, which relies on the count having gone back to
    // 0.
    control.Show();
    EXPECT_EQ(Eval<std::string>("table.concat(rows, ',')"), "a@Item 0: a,b@Item 1: b,c@Item 2: c");
    control.Hide();
    control.count = -5;  // a script may set anything
    engine.RunFrame(0.1);
    Run("rows = {}");
    // Three rows counted up from -5 stay below 0, where no option lies, so the function is not
    // called and nothing is thrown.
    EXPECT_NO_THROW(control.Show());
    EXPECT_EQ(Eval<int>("#rows"), 0);
}

TEST_F(UIDropdownTest, WithoutAControlOnlyGathersOptions) {
    platform::SceneObject& lone = platform::CreateUIObject(engine, "Lone");
    SetGlobal("lone", lone.AddComponent<UIDropdown>());
    Run(R"(
        called = false
        lone:AddOption('x'); lone:Refresh(); lone:Clear()
        lone:AddEvent(function() called = true end)
        lone:ShowDropItem(0)
    )");
    EXPECT_FALSE(Eval<bool>("called"));
    // Without a control AddEvent does not keep the function either, so ShowDropItem has nothing to
    // call.
    EXPECT_TRUE(Eval<bool>("lone.func == nil"));
}

}  // namespace
}  // namespace host
