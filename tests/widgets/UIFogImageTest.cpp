#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"
#include "support/EngineFixture.h"
#include "widgets/UIFogImage.h"

namespace host {
namespace {

using platform::Vec2;

// A fog of 100 x 100 texture pixels, grey and opaque, on an element of the
// given size (one unit a pixel unless told), with the default radii.
class UIFogImageTest : public platform::EngineTest {
protected:
    UIFogImage& Fog(Vec2 size = {100, 100}) {
        platform::SceneObject& object = platform::CreateUIObject(engine, "Fog");
        static_cast<platform::UIRect&>(object.GetTransform()).sizeDelta = size;
        image = object.AddComponent<platform::Image>();
        source = std::make_shared<platform::Sprite>();
        source->rect = {0, 0, 100, 100};
        std::vector<std::uint8_t> grey(100 * 100 * 4, 128);
        for (std::size_t i = 3; i < grey.size(); i += 4) grey[i] = 255;
        source->texture = std::make_shared<platform::Texture>("fog", 100, 100, std::move(grey));
        image->sprite = source;
        auto& fog = *object.AddComponent<UIFogImage>();
        fog.Init();
        return fog;
    }
    // The alpha of the texture pixel (x, y) of the fog.
    static float Alpha(const UIFogImage& fog, int x, int y) { return fog.FogTexture()->GetPixel(x, y).a; }

    platform::Image* image = nullptr;
    std::shared_ptr<platform::Sprite> source;
};

// The centre (0, 0) is texture pixel (50, 50).
TEST_F(UIFogImageTest, TheBrushClearsInsideAndFadesOutToTheOuterRadius) {
    UIFogImage& fog = Fog();
    fog.SetPixel({0, 0});
    struct Case {
        int dx, dy;
        float alpha;
    };
    // (26, 9) is 27.51 pixels away, the nearest a pixel comes to 27.5.
    for (const Case c : {Case{0, 0, 0}, Case{14, 0, 0}, Case{0, -14, 0}, Case{-10, 10, 0}, Case{15, 0, 0},
                         Case{26, 9, 0.5f}, Case{-9, -26, 0.5f}, Case{20, 0, 0.2f}, Case{0, 35, 0.8f},
                         Case{39, 0, 0.96f}, Case{-40, 0, 1}, Case{0, -40, 1}, Case{30, 30, 1}}) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        EXPECT_NEAR(Alpha(fog, 50 + c.dx, 50 + c.dy), c.alpha, 0.5f / 255 + 1e-3f);
    }
    EXPECT_EQ(fog.FogTexture()->GetPixel(50, 50).r, 128 / 255.0f);  // colour stays
    EXPECT_EQ(source->texture->GetPixel(50, 50).a, 1);              // the source too
}

TEST_F(UIFogImageTest, TheFogNeverGrowsBackAndAnUnchangedFogIsNotUploaded) {
    UIFogImage& fog = Fog();
    fog.SetPixel({0, 0});
    const auto& texture = *fog.FogTexture();
    const std::uint64_t revision = texture.Revision();
    // 20 pixels right of the second brush's centre lies at 0.2 of the first's fade: it stays.
    fog.SetPixel({-20, 0});
    EXPECT_EQ(texture.Revision(), revision + 1);
    EXPECT_NEAR(Alpha(fog, 50, 50), 0, 1e-6f);      // 20 from the new centre, cleared before
    EXPECT_NEAR(Alpha(fog, 30, 50), 0, 1e-6f);      // the new centre
    EXPECT_NEAR(Alpha(fog, 70, 50), 0.2f, 0.003f);  // 40 from the new centre
    const std::vector<platform::Color> before = fog.GetPixels();
    fog.SetPixel({-20, 0});
    fog.SetPixel({0, 0});
    EXPECT_EQ(texture.Revision(), revision + 1);  // nothing new to clear
    EXPECT_EQ(fog.GetPixels(), before);
}

TEST_F(UIFogImageTest, PositionsScaleWithTheElementAndReadBack) {
    UIFogImage& fog = Fog({200, 50});  // 2 units a pixel across, 0.5 up
    // (60, -10) -> pixel (50 + 30, 50 - 20) = (80, 30); (61, -10.5) floors to (80, 29).
    fog.SetPixel({60, -10});
    EXPECT_EQ(Alpha(fog, 80, 30), 0);
    EXPECT_EQ(fog.GetPixelAlpha({60, -10}), 0);
    EXPECT_NEAR(fog.GetPixelAlpha({61, -10.5f}), 0, 1e-6f);
    EXPECT_EQ(fog.GetPixelAlpha({-90, 20}), 1);  // pixel (5, 90)
    // Far outside, the nearest edge pixel answers.
    EXPECT_EQ(fog.GetPixelAlpha({1e9f, -1e9f}), Alpha(fog, 99, 0));
    EXPECT_EQ(fog.GetPixelAlpha({std::nanf(""), 0}), Alpha(fog, 0, 50));
    // A brush off the texture changes nothing.
    const std::uint64_t revision = fog.FogTexture()->Revision();
    fog.SetPixel({1e30f, 0});
    fog.SetPixel({-200, -200});
    EXPECT_EQ(fog.FogTexture()->Revision(), revision);
}

TEST_F(UIFogImageTest, RadiiOutOfOrderStillClearWithoutDividingByNothing) {
    UIFogImage& fog = Fog();
    fog.radius = 10;
    fog.alpha = 10;
    fog.SetPixel({0, 0});
    EXPECT_EQ(Alpha(fog, 59, 50), 0);
    EXPECT_EQ(Alpha(fog, 60, 50), 1);  // on the outer edge: the fade would be 0 / 0
    fog.radius = 20;
    fog.alpha = 5;           // everything the brush reaches is inside the inner radius
    fog.SetPixel({-30, 0});  // pixel (20, 50)
    EXPECT_EQ(Alpha(fog, 15, 50), 0);
    EXPECT_EQ(Alpha(fog, 24, 50), 0);
    EXPECT_EQ(Alpha(fog, 25, 50), 1);  // the square's right column
    EXPECT_EQ(Alpha(fog, 14, 50), 1);
}

TEST_F(UIFogImageTest, SavedPixelsRestoreAndInitStartsOver) {
    UIFogImage& fog = Fog();
    fog.SetPixel({10, 10});
    const std::vector<platform::Color> saved = fog.GetPixels();
    ASSERT_EQ(saved.size(), 100u * 100u);
    EXPECT_EQ(saved[60 * 100 + 60].a, 0);  // rows from the bottom-left
    EXPECT_EQ(saved[0].a, 1);

    fog.Init();
    EXPECT_EQ(image->sprite->texture, fog.FogTexture());
    EXPECT_EQ(image->sprite->rect, source->rect);
    EXPECT_EQ(Alpha(fog, 60, 60), 1);  // the whole fog again

    const std::uint64_t revision = fog.FogTexture()->Revision();
    fog.SetPixels(saved);
    EXPECT_EQ(fog.FogTexture()->Revision(), revision + 1);
    EXPECT_EQ(fog.GetPixels(), saved);
    EXPECT_THROW(fog.SetPixels({{1, 1, 1, 1}}), std::invalid_argument);
    EXPECT_EQ(fog.GetPixels(), saved);
}

TEST_F(UIFogImageTest, WithoutASpriteThereIsNoFogToUse) {
    platform::SceneObject& object = platform::CreateUIObject(engine, "Fog");
    object.AddComponent<platform::Image>();
    auto& fog = *object.AddComponent<UIFogImage>();
    fog.Init();
    EXPECT_EQ(fog.FogTexture(), nullptr);
    EXPECT_THROW(fog.SetPixel({0, 0}), std::logic_error);
    EXPECT_THROW(fog.GetPixelAlpha({0, 0}), std::logic_error);
    EXPECT_THROW(fog.GetPixels(), std::logic_error);
}

}  // namespace
}  // namespace host
