#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/graphics/Material.h"
#include "platform/ui/UIRect.h"
#include "support/DrawFixture.h"

namespace host::platform::desktop {
namespace {

constexpr Color32 kRed32{255, 0, 0, 255};

// Images drawn through their material's effect on a 1080 x 1920 screen.
class EffectDrawTest : public DrawTest {
protected:
    static std::shared_ptr<Material> Hollow(float centerX, float centerY, float sizeX, float sizeY) {
        return std::make_shared<Material>(
            "Shaders/MaskHollow.shader", "hollow",
            Material::Parameters{{"_centerX", centerX}, {"_centerY", centerY}, {"_sizeX", sizeX}, {"_sizeY", sizeY}});
    }

    ScopedCapture log;
};

struct Probe {
    int x, y;  // from the top-left corner
    Color32 expected;
};

TEST_F(EffectDrawTest, TheHollowEffectDrawsTheImageColourAroundItsHole) {
    struct Case {
        const char* name;
        bool fullScreen;  // or 400 x 400 units in the middle: pixels 240 to 840 across, 660 to 1260 down
        std::shared_ptr<Material> material;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        // Centre (270, 1440) from the bottom-left, 108 and 96 either side:
        // pixels 162 to 378 across, 384 to 576 down.
        {"a hole in the upper left",
         true,
         Hollow(0.25f, 0.75f, 0.1f, 0.05f),
         {{270, 480, kBlack},
          {163, 385, kBlack},
          {377, 575, kBlack},
          {160, 480, kRed32},
          {380, 480, kRed32},
          {270, 382, kRed32},
          {270, 578, kRed32},
          {1000, 1800, kRed32},
          {10, 10, kRed32}}},
        {"a hole beyond the screen's edges clears it all",
         true,
         Hollow(0.5f, 0.5f, 1, 1),
         {{0, 0, kBlack}, {540, 960, kBlack}, {1079, 1919, kBlack}}},
        {"an empty hole hides nothing", true, Hollow(0.5f, 0.5f, 0, 0.2f), {{540, 960, kRed32}, {0, 0, kRed32}}},
        // Fractions of the image's 600 pixels: 480 to 600 across, 900 to
        // 1020 down; nothing is drawn outside the image.
        {"the fractions are of the image's own rectangle",
         false,
         Hollow(0.5f, 0.5f, 0.1f, 0.1f),
         {{540, 960, kBlack},
          {482, 902, kBlack},
          {598, 1018, kBlack},
          {470, 960, kRed32},
          {610, 960, kRed32},
          {540, 890, kRed32},
          {540, 1030, kRed32},
          {245, 665, kRed32},
          {100, 960, kBlack},
          {540, 1400, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image* image = nullptr;
        if (c.fullScreen) {
            image = &Fill("Mask", *root, kRed);
        } else {
            SceneObject& o = CreateUIObject(engine, "Mask", root);
            static_cast<UIRect&>(o.GetTransform()).sizeDelta = {400, 400};
            image = o.AddComponent<Image>();
            image->color = kRed;
        }
        image->material = c.material;
        Draw();
        for (const Probe& p : c.probes) EXPECT_EQ(Pixel(p.x, p.y), p.expected) << p.x << ", " << p.y;
        engine.Destroy(image->Owner());
        engine.RunFrame(0);
    }
    EXPECT_TRUE(log->Lines().empty());
}

TEST_F(EffectDrawTest, TheHoleFollowsItsParametersFromFrameToFrame) {
    Image& image = Fill("Mask", *root, kRed);
    image.material = Hollow(0.5f, 0.5f, 0.1f, 0.1f);
    Draw();
    EXPECT_EQ(Pixel(540, 960), kBlack);
    image.material->SetFloat("_centerX", 0.1f);
    Draw();
    EXPECT_EQ(Pixel(540, 960), kRed32);
    EXPECT_EQ(Pixel(108, 960), kBlack);
}

TEST_F(EffectDrawTest, AnUnknownEffectDrawsThePlainImageWithOneLogLine) {
    Image& first = Fill("First", *root, kRed);
    first.material = std::make_shared<Material>("UI/Glow", "glow", Material::Parameters{{"_sizeX", 0.5f}});
    Image& second = Fill("Second", *root, kGreen);
    second.material = first.material;
    Draw();
    Draw();
    EXPECT_EQ(Pixel(540, 960), (Color32{0, 255, 0, 255}));
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_EQ(log->Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log->Lines()[0].text.find("\"glow\""), std::string::npos) << log->Lines()[0].text;
}

}  // namespace
}  // namespace host::platform::desktop
