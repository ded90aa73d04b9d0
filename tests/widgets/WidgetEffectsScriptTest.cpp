/*
 * Checks that the text effects and the hollow mask can be driven from data and from scripts.
 * Components are made from a JSON template or in C++, handed to the script as globals and changed
 * there, and the results are read back in C++. The last checks make calls with wrong arguments and
 * look for the reason in the error text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/scene/SceneObject.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "support/ScriptFixture.h"
#include "widgets/UIGradientText.h"
#include "widgets/UIHollowMask.h"
#include "widgets/UISpacingText.h"

namespace host {
namespace {

using platform::Color32;

class WidgetEffectsScriptTest : public test::ScriptFixture {};

TEST_F(WidgetEffectsScriptTest, ScriptsAndTemplatesSetTheTextEffects) {
    platform::SceneObject& object = platform::ObjectTemplate::Parse(R"({"name": "Title", "components": [
        {"type": "Text", "text": "abc"},
        {"type": "UISpacingText", "Spacing": 4},
        {"type": "UIGradientText", "topColor": [1, 0, 0, 1], "bottomColor": [0, 0, 1, 0.5]}]})",
                                                                    "title.json")
                                        .Instantiate(engine);
    auto& spacing = *object.GetComponent<UISpacingText>();
    auto& gradient = *object.GetComponent<UIGradientText>();
    EXPECT_FLOAT_EQ(spacing.Spacing(), 4);
    EXPECT_EQ(gradient.topColor, (Color32{255, 0, 0, 255}));
    // The template gives channels as fractions, stored as bytes: 0.5 becomes 128.
    EXPECT_EQ(gradient.bottomColor, (Color32{0, 0, 255, 128}));

    SetGlobal("spacing", &spacing);
    SetGlobal("gradient", &gradient);
    // Colours cross into the script as fractions too, so the stored blue byte 255 reads as 1.
    // Assigning a whole table to topColor goes through the same conversion back to bytes.
    Run(R"(
        spacing.Spacing = spacing.Spacing + 2
        gradient.topColor = {r = 0, g = 1, b = 0, a = 1}
        assert(gradient.bottomColor.b == 1)
    )");
    EXPECT_FLOAT_EQ(spacing.Spacing(), 6);
    EXPECT_EQ(gradient.topColor, (Color32{0, 255, 0, 255}));
}

TEST_F(WidgetEffectsScriptTest, ScriptsPlaceTheHoleByNumbersOrOverARectangle) {
    platform::SceneObject& overlay = platform::CreateUIObject(engine, "Mask");
    auto& mask = *overlay.AddComponent<UIHollowMask>();
    platform::SceneObject& button = platform::CreateUIObject(engine, "Button");
    SetGlobal("mask", &mask);
    SetGlobal("button", &button);
    // Set has two forms, one with five numbers and one with a transform and a number. A range is
    // used for ANIM_TIME because a fraction near 0.15 need not compare equal after rounding.
    Run(R"(
        mask:Set(0, -100, 200, 80, 1)
        mask:Set(button.transform, 0)
        mask:Play()
        assert(UIHollowMask.ANIM_TIME > 0.149 and UIHollowMask.ANIM_TIME < 0.151)
    )");
    // No form takes three arguments, so the count alone rejects this call; the next one has a
    // valid count of two and fails on the type of its first argument.
    EXPECT_NE(ErrorOf("mask:Set(1, 2, 3)").find("no form of 'UIHollowMask.Set' takes 3 arguments"), std::string::npos)
        << ErrorOf("mask:Set(1, 2, 3)");
    EXPECT_NE(ErrorOf("mask:Set('button', 1)").find("bad argument #1"), std::string::npos)
        << ErrorOf("mask:Set('button', 1)");
}

}  // namespace
}  // namespace host
