// The scratch card and the fog as they appear on the screen: a 720 x 1280
// frame, one UI unit a screen pixel, a blue background under a picture of
// 200 x 100 in the middle (screen pixels 260 to 460 across, 590 to 690 up).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/scene/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/UIRect.h"
#include "support/DrawFixture.h"
#include "widgets/UIFogImage.h"
#include "widgets/UIScrapeImage.h"

namespace host {
namespace {

using platform::Color32;
using platform::PointerInput;

class RevealDrawTest : public platform::desktop::DrawTest {
protected:
    RevealDrawTest() : DrawTest(720, 1280) {
        root->AddComponent<platform::GraphicRaycaster>();
        Fill("Background", *root, kBlue).raycastTarget = false;
        platform::SceneObject& o = platform::CreateUIObject(engine, "Picture", root);
        static_cast<platform::UIRect&>(o.GetTransform()).sizeDelta = {200, 100};
        picture = &o;
        auto sprite = std::make_shared<platform::Sprite>();
        sprite->rect = {0, 0, 200, 100};
        std::vector<std::uint8_t> red;
        for (int i = 0; i < 200 * 100; ++i) red.insert(red.end(), {255, 0, 0, 255});
        sprite->texture = std::make_shared<platform::Texture>("red", 200, 100, std::move(red));
        o.AddComponent<platform::Image>()->sprite = sprite;
    }
    // The screen pixel at (x, y) from the lower-left corner, as input counts.
    Color32 At(int x, int y) const { return Pixel(x, 1279 - y); }
    void Pointer(PointerInput::Phase phase, float x, float y) {
        platform::Input::Of(engine).Push(PointerInput{phase, 0, 0, {x, y}});
        engine.RunFrame(1.0 / 60);
    }

    static constexpr Color32 kRed32{255, 0, 0, 255}, kBlue32{0, 0, 255, 255};
    platform::EventSystem& events = platform::EventSystem::Of(engine);
    platform::SceneObject* picture = nullptr;
};

TEST_F(RevealDrawTest, ADragAcrossTheCardShowsWhatIsBelowAlongItsPath) {
    picture->AddComponent<UIScrapeImage>();
    engine.RunFrame(0);
    Draw();
    EXPECT_EQ(At(360, 640), kRed32);
    Pointer(PointerInput::Phase::Press, 300, 640);
    for (float x = 310; x <= 420; x += 10) Pointer(PointerInput::Phase::Move, x, 640);
    Pointer(PointerInput::Phase::Release, 420, 640);
    Draw();
    for (int x : {300, 330, 360, 390, 420}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(At(x, 640), kBlue32);
        EXPECT_EQ(At(x, 632), kBlue32);
        EXPECT_EQ(At(x, 660), kRed32);  // 20 above the stripe's middle
        EXPECT_EQ(At(x, 620), kRed32);
    }
    EXPECT_EQ(At(280, 640), kRed32);  // before the press
    EXPECT_EQ(At(440, 640), kRed32);  // past the release
}

TEST_F(RevealDrawTest, ClearingTheFogShowsWhatIsBelowWithASoftEdge) {
    auto& fog = *picture->AddComponent<UIFogImage>();
    fog.Init();
    fog.SetPixel({-50, 0});  // screen (310, 640)
    Draw();
    EXPECT_EQ(At(310, 640), kBlue32);
    EXPECT_EQ(At(320, 640), kBlue32);  // 10 from the centre
    // 27.5 from the centre, half cleared: a mix of the two.
    const Color32 half = At(310 + 27, 640 + 6);
    EXPECT_NEAR(half.r, 128, 8);
    EXPECT_NEAR(half.b, 128, 8);
    EXPECT_EQ(At(351, 640), kRed32);  // 41 away
    EXPECT_EQ(At(410, 640), kRed32);
}

}  // namespace
}  // namespace host
