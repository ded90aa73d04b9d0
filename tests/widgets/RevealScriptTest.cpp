/*
 * Runs the scratch card and the fog through their script interface, on a picture small enough to
 * count pixels by hand. Scripts set the fields, call the methods and receive the callback, while
 * the tests compare the results with the C++ objects. Refused values must raise an error that says
 * what was expected and leave the earlier state alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"
#include "support/ScriptFixture.h"
#include "widgets/UIFogImage.h"
#include "widgets/UIScrapeImage.h"

namespace host {
namespace {

// The scratch card and the fog as scripts drive them, each on an opaque
// 4 x 2 picture shown at one unit a pixel.
class RevealScriptTest : public test::ScriptFixture {
protected:
    // Builds the picture first and adds the component under test last, so the image is in place
    // when it arrives. The 32 bytes are 4 x 2 pixels of four bytes, and 255 throughout makes them
    // opaque.
    template <class C>
    C& On(const char* name) {
        platform::SceneObject& object = platform::CreateUIObject(engine, name);
        static_cast<platform::UIRect&>(object.GetTransform()).sizeDelta = {4, 2};
        auto sprite = std::make_shared<platform::Sprite>();
        sprite->rect = {0, 0, 4, 2};
        sprite->texture = std::make_shared<platform::Texture>("p", 4, 2, std::vector<std::uint8_t>(32, 255));
        object.AddComponent<platform::Image>()->sprite = sprite;
        return *object.AddComponent<C>();
    }
};

TEST_F(RevealScriptTest, ScriptsSetTheCardUpAndHearItFinish) {
    UIScrapeImage& card = On<UIScrapeImage>("Card");
    SetGlobal("card", &card);
    Run(R"(
        card.padding = {left = 1, right = 1, top = 0, bottom = 1}
        card.radius = 1
        card.percent = 0.5
        card.onFinish = function() finished = (finished or 0) + 1 end
    )");
    EXPECT_EQ(card.padding, (platform::RectOffset{1, 1, 0, 1}));
    EXPECT_EQ(Eval<int>("card.padding.bottom"), 1);
    engine.RunFrame(0);  // starts it: the counted area is 2 x 1
    card.Scratch(1, 0);  // a brush of radius 1 clears (0, 0) and (1, 0): the row below is off the picture
    // The script counts its calls, so 1 means that the card finished once and not more.
    EXPECT_EQ(Eval<int>("finished"), 1);
    // Without names the values are taken in the order left, right, top, bottom. After the reset
    // the counted area is (4 - 2) x 2 = 4 pixels.
    Run("card.padding = {2, 0, 0, 0}; card:Reset()");
    EXPECT_EQ(card.TotalPixels(), 4);
    // A fraction, a value that is no table, and three values where four are needed.
    for (const char* bad : {"card.padding = {left = 1.5}", "card.padding = 3", "card.padding = {1, 2, 3}"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(ErrorOf(bad).find("RectOffset"), std::string::npos);
    }
    EXPECT_EQ(card.padding, (platform::RectOffset{2, 0, 0, 0}));
}

TEST_F(RevealScriptTest, ScriptsClearTheFogAndSaveAndRestoreIt) {
    UIFogImage& fog = On<UIFogImage>("Fog");
    SetGlobal("fog", &fog);
    // Positions count from the middle of the picture, so (-1, 0) falls on pixel (-1 + 2, 0 + 1) =
    // (1, 1).
    Run(R"(
        fog.radius = 1
        fog.alpha = 1
        fog:Init()
        fog:SetPixel({x = -1, y = 0})
        saved = fog:GetPixels()
    )");
    // Pixel (1, 1) is cleared: the second of the top row, element 6.
    EXPECT_EQ(Eval<int>("#saved"), 8);
    // Rows are stored from the bottom and Lua counts from 1: 1 x 4 + 1 + 1 = 6.
    EXPECT_EQ(Eval<float>("saved[6].a"), 0);
    EXPECT_EQ(Eval<float>("saved[1].a"), 1);
    EXPECT_EQ(Eval<float>("fog:GetPixelAlpha({x = -1, y = 0})"), 0);
    // Fills the fog again; the saved table is not touched by this and can bring the cleared pixel
    // back.
    Run("fog:Init()");
    EXPECT_EQ(Eval<float>("fog:GetPixelAlpha({x = -1, y = 0})"), 1);
    Run("fog:SetPixels(saved)");
    EXPECT_EQ(Eval<float>("fog:GetPixelAlpha({x = -1, y = 0})"), 0);
    EXPECT_NE(ErrorOf("fog:SetPixels({saved[1]})").find("1 colours for a 4 x 2 fog"), std::string::npos);
    // Two entries are also too few, but the wrong type is what gets reported.
    EXPECT_NE(ErrorOf("fog:SetPixels({saved[1], 'grey'})").find("array of Color"), std::string::npos);
    EXPECT_EQ(Eval<float>("fog:GetPixelAlpha({x = -1, y = 0})"), 0);

    UIFogImage& bare = *platform::CreateUIObject(engine, "Bare").AddComponent<UIFogImage>();
    SetGlobal("bare", &bare);
    EXPECT_NE(ErrorOf("bare:Init(); bare:SetPixel({x = 0, y = 0})").find("has no fog"), std::string::npos);
}

}  // namespace
}  // namespace host
