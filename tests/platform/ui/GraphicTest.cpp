#include <memory>

#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "platform/ui/Image.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace host::platform {
namespace {

using GraphicTest = EngineTest;

TEST_F(GraphicTest, FillAmountStaysBetweenZeroAndOne) {
    auto& image = *CreateUIObject(engine, "Bar").AddComponent<Image>();
    const struct {
        float set, read;
    } cases[] = {{0.25f, 0.25f}, {-0.5f, 0}, {1.5f, 1}, {0, 0}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        image.SetFillAmount(c.set);
        EXPECT_EQ(image.FillAmount(), c.read);
    }

    // Through the type description, as templates and scripts set it.
    const FieldInfo* field = Image::StaticType().FindField("fillAmount");
    ASSERT_NE(field, nullptr);
    field->set(image, 2.0);
    EXPECT_EQ(std::get<double>(field->get(image)), 1);
}

TEST_F(GraphicTest, NativeSizeIsTheSpritesPixels) {
    SceneObject& icon = CreateUIObject(engine, "Icon");
    auto& image = *icon.AddComponent<Image>();
    image.SetNativeSize();  // no sprite: nothing changes
    EXPECT_EQ(static_cast<UIRect&>(icon.GetTransform()).sizeDelta, (Vec2{100, 100}));
    image.sprite = std::make_shared<Sprite>(Sprite{"coin", {16, 32, 64, 48}, {0.5f, 0.5f}});
    image.SetNativeSize();
    EXPECT_EQ(static_cast<UIRect&>(icon.GetTransform()).sizeDelta, (Vec2{64, 48}));
}

TEST_F(GraphicTest, TextComesFromItsTemplate) {
    SceneObject* label = &ObjectTemplate::Parse(
        R"({"name": "Label", "components": [{"type": "UIRect"},
            {"type": "Text", "text": "\uc548\ub155 \u2713 100%", "fontSize": 28, "alignment": 4,
             "color": [1, 0, 0, 0.5], "raycastTarget": false}]})",
        "label.json").Instantiate(engine);
    ASSERT_NE(label, nullptr);
    auto& text = *label->GetComponent<Text>();
    EXPECT_EQ(text.text, "\xec\x95\x88\xeb\x85\x95 \xe2\x9c\x93 100%");
    EXPECT_EQ(text.fontSize, 28);
    EXPECT_EQ(text.alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(text.color, (Color{1, 0, 0, 0.5f}));
    EXPECT_FALSE(text.raycastTarget);
    EXPECT_EQ(label->GetComponent<Graphic>(), &text);

    text.text = "";
    EXPECT_EQ(std::get<std::string>(Text::StaticType().FindField("text")->get(text)), "");
}

}  // namespace
}  // namespace host::platform
