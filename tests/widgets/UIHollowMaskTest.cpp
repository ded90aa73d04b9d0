#include "widgets/UIHollowMask.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "assets/AssetManager.h"
#include "core/AppConst.h"
#include "platform/backend/desktop/OffscreenFrame.h"
#include "platform/backend/desktop/TtfFont.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/io/PackageReader.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"
#include "support/DrawFixture.h"
#include "support/LayerFixture.h"

namespace host {
namespace {

using platform::BundleWriter;
using platform::MaterialParameter;
using platform::UIRect;

void Write(const std::string& name, const BundleWriter& bundle) {
    std::ofstream(AppConst::CachePath() + name, std::ios::binary) << bundle.Bytes();
}

// The hole as the material holds it: centre and half-size in screen fractions.
struct Hole {
    float centerX, centerY, sizeX, sizeY;
};

// The layers of the first scene on a 1080 x 1920 screen (720 x 1280 UI
// units, 1.5 pixels a unit), and a download cache whose shaders.ab holds
// "Shaders/MaskHollow.mat", which names the shader asset of the hollow effect.
class UIHollowMaskTest : public test::LayerFixture {
protected:
    void SetUp() override {
        LayerFixture::SetUp();
        layers = &StartLayers();
        assets = Facade().AddManager<AssetManager>();
        std::filesystem::create_directories(AppConst::CachePath());
        BundleWriter index;
        index.AddManifest("AssetBundleManifest",
                          platform::BundleManifest(platform::BundleManifest::Table{{"shaders.ab", {}}}));
        Write("index.ab", index);
        BundleWriter config;
        config.AddText("AssetConfig", "Shaders|1\n");
        Write("assetconfig.ab", config);
        BundleWriter shaders;
        const MaterialParameter defaults[] = {
            {"_centerX", 0.5f}, {"_centerY", 0.5f}, {"_sizeX", 0.5f}, {"_sizeY", 0.5f}};
        shaders.AddShader("Shaders/MaskHollow.shader", "hollow", defaults);
        shaders.AddMaterial("Shaders/MaskHollow.mat", "Shaders/MaskHollow.shader", {});
        Write("shaders.ab", shaders);
        assets->Initialize();
        log->Clear();
    }
    // The warnings and errors logged, without the asset manager's information lines.
    std::vector<std::string> Complaints() const {
        std::vector<std::string> texts;
        for (const auto& line : log->Lines())
            if (line.level != platform::LogLevel::Info) texts.push_back(line.text);
        return texts;
    }

    // A full-screen overlay in the effect layer, dimming to half.
    UIHollowMask& Overlay() {
        platform::SceneObject& o = platform::CreateUIObject(*engine, "Mask", &layers->UIEffect()->Owner());
        auto& rect = static_cast<UIRect&>(o.GetTransform());
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        rect.sizeDelta = {0, 0};
        image = o.AddComponent<platform::Image>();
        image->color = {0, 0, 0, 0.5f};
        image->raycastTarget = false;
        return *o.AddComponent<UIHollowMask>();
    }
    Hole Written() const {
        const platform::Material& m = *image->material;
        return {m.GetFloat("_centerX"), m.GetFloat("_centerY"), m.GetFloat("_sizeX"), m.GetFloat("_sizeY")};
    }
    // The hole of a rectangle (x, y, w, h) in UI units on the 720 x 1280 screen.
    static Hole Of(float x, float y, float w, float h) {
        return {(360 + x) / 720, (640 + y) / 1280, w / 2 / 720, h / 2 / 1280};
    }
    static void ExpectHole(Hole actual, Hole expected) {
        EXPECT_FLOAT_EQ(actual.centerX, expected.centerX);
        EXPECT_FLOAT_EQ(actual.centerY, expected.centerY);
        EXPECT_FLOAT_EQ(actual.sizeX, expected.sizeX);
        EXPECT_FLOAT_EQ(actual.sizeY, expected.sizeY);
    }

    LayerManager* layers = nullptr;
    AssetManager* assets = nullptr;
    platform::Image* image = nullptr;
};

TEST_F(UIHollowMaskTest, TheStartGivesTheImageItsOwnCopyOfTheMaterialAndStopsTicking) {
    UIHollowMask& mask = Overlay();
    engine->RunFrame(0.1);
    EXPECT_FALSE(mask.Enabled());
    ASSERT_TRUE(image->material);
    EXPECT_EQ(image->material->Effect(), "hollow");
    ExpectHole(Written(), {0.5f, 0.5f, 0.5f, 0.5f});  // the shader's defaults

    mask.Set(0, 0, 72, 128, 0);
    const auto shared = assets->LoadMaterial("Shaders/MaskHollow.mat");
    ASSERT_TRUE(shared);
    EXPECT_FLOAT_EQ(shared->Material()->GetFloat("_sizeX"), 0.5f) << "the loaded material is left alone";
    EXPECT_TRUE(Complaints().empty());
}

TEST_F(UIHollowMaskTest, SetPlacesTheHoleFromTheCentreOrFromAnEdge) {
    struct Case {
        float x, y, w, h;
        int pivot;
        Hole expected;
    };
    const Case cases[] = {
        {0, 0, 720, 1280, 0, {0.5f, 0.5f, 0.5f, 0.5f}},
        {100, 50, 200, 80, 0, Of(100, 50, 200, 80)},
        // 100 units below the top edge: 540 above the centre.
        {0, -100, 200, 80, 1, {0.5f, (640.0f + 540) / 1280, 100.0f / 720, 40.0f / 1280}},
        // 100 units above the bottom edge.
        {-50, 100, 200, 80, -1, Of(-50, -540, 200, 80)},
    };
    UIHollowMask& mask = Overlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pivot);
        mask.Set(c.x, c.y, c.w, c.h, c.pivot);  // before its start: it starts first
        ExpectHole(Written(), c.expected);
    }
    engine->RunFrame(0.1);
    ExpectHole(Written(), cases[3].expected);  // the start does not run again
}

TEST_F(UIHollowMaskTest, SetOverARectangleTakesItsPlaceInTheOverlaysParentAndItsSize) {
    UIHollowMask& mask = Overlay();
    // A button in a panel that is moved within another layer.
    platform::SceneObject& panel = platform::CreateUIObject(*engine, "Panel", &layers->UIModule()->Owner());
    static_cast<UIRect&>(panel.GetTransform()).anchoredPosition = {-200, 300};
    platform::SceneObject& button = platform::CreateUIObject(*engine, "Button", &panel);
    auto& rect = static_cast<UIRect&>(button.GetTransform());
    rect.anchoredPosition = {50, -20};
    rect.sizeDelta = {160, 60};
    mask.Set(&rect, 0);
    ExpectHole(Written(), Of(-150, 280, 160, 60));
    mask.Set(&rect, 1);
    ExpectHole(Written(), Of(-150, 920, 160, 60));

    mask.Set(nullptr, 0);
    ExpectHole(Written(), Of(-150, 920, 160, 60));
    EXPECT_EQ(
        Complaints(),
        (std::vector<std::string>{"UIHollowMask on UIRoot/UIEffect/Mask: the hole needs a UI rectangle to go over"}));
}

TEST_F(UIHollowMaskTest, PlayShrinksTheHoleFromTheScreenOntoTheRectangle) {
    UIHollowMask& mask = Overlay();
    engine->RunFrame(0.1);
    mask.Set(100, 50, 200, 80, 0);
    mask.Play();
    EXPECT_TRUE(mask.Enabled());
    ExpectHole(Written(), {0.5f, 0.5f, 0.5f, 0.5f});  // the whole screen first
    engine->RunFrame(0.075);
    // Halfway: x and y half-way from the centre, half the width and height taken off.
    ExpectHole(Written(), Of(50, 25, 720 - 260, 1280 - 600));
    EXPECT_TRUE(mask.Enabled());
    engine->RunFrame(0.1);
    ExpectHole(Written(), Of(100, 50, 200, 80));
    EXPECT_FALSE(mask.Enabled());
    engine->RunFrame(0.1);
    ExpectHole(Written(), Of(100, 50, 200, 80));

    mask.Play();  // again, from the start
    ExpectHole(Written(), {0.5f, 0.5f, 0.5f, 0.5f});
    engine->RunFrame(1);
    ExpectHole(Written(), Of(100, 50, 200, 80));
}

TEST_F(UIHollowMaskTest, PlayWithAnEmptyHoleOnlyDisables) {
    struct Case {
        const char* name;
        float w, h;
    };
    for (const Case& c : {Case{"never placed", -1, -1}, Case{"no width", 0, 80}, Case{"no height", 200, 0}}) {
        SCOPED_TRACE(c.name);
        UIHollowMask& mask = Overlay();
        if (c.w >= 0) mask.Set(10, 20, c.w, c.h, 0);
        engine->RunFrame(0.1);
        const Hole before = image->material ? Written() : Hole{};
        mask.SetEnabled(true);
        mask.Play();
        EXPECT_FALSE(mask.Enabled());
        ExpectHole(Written(), before);
        engine->Destroy(mask.Owner());
    }
}

TEST_F(UIHollowMaskTest, WithoutTheMaterialOrAnImageItOnlyLogs) {
    Write("shaders.ab", BundleWriter{});
    assets->UnloadAllAssetBundle(true);
    UIHollowMask& mask = Overlay();
    mask.Set(0, 0, 100, 100, 0);
    mask.Play();
    engine->RunFrame(0.1);
    EXPECT_FALSE(image->material);

    platform::SceneObject& bare = platform::CreateUIObject(*engine, "Bare", &layers->UIEffect()->Owner());
    auto& lone = *bare.AddComponent<UIHollowMask>();
    lone.Set(0, 0, 100, 100, 0);
    lone.Play();
    engine->RunFrame(0.1);
    EXPECT_EQ(Complaints(),
              (std::vector<std::string>{"UIHollowMask on UIRoot/UIEffect/Mask: no material Shaders/MaskHollow.mat",
                                        "UIHollowMask on UIRoot/UIEffect/Bare has no Image to draw the hole"}));
}

// The dimming and its hole as the desktop back end draws them, over a white background.
TEST_F(UIHollowMaskTest, TheScreenShowsTheDimmingAndTheHoleAsItShrinks) {
    platform::SceneObject& back = platform::CreateUIObject(*engine, "Back", &layers->UIBackground()->Owner());
    auto& backRect = static_cast<UIRect&>(back.GetTransform());
    backRect.anchorMin = {0, 0};
    backRect.anchorMax = {1, 1};
    backRect.sizeDelta = {0, 0};
    back.AddComponent<platform::Image>()->color = {1, 1, 1, 1};
    UIHollowMask& mask = Overlay();
    platform::desktop::OffscreenFrame frame(
        1080, 1920,
        platform::desktop::TtfFont::FromPackage(platform::PackageReader(HOST_SOURCE_DIR "/examples/demo/package"),
                                                "fonts/DejaVuSans.ttf"));
    auto pixel = [&](int x, int y) {
        const SDL_Surface& s = frame.Surface();
        const auto* row = static_cast<const std::uint8_t*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch;
        platform::Color32 c;
        SDL_GetRGBA(reinterpret_cast<const std::uint32_t*>(row)[x], s.format, &c.r, &c.g, &c.b, &c.a);
        return c;
    };
    const platform::Color32 white{255, 255, 255, 255}, dimmed{127, 127, 127, 255};
    engine->RunFrame(0.1);
    mask.Set(100, 50, 200, 80, 0);
    mask.Play();
    engine->RunFrame(0.075);
    frame.Draw(*engine);
    // Halfway, (50, 25, 460, 680) units: pixels 270 to 960 across, 412 to 1433 down.
    const struct {
        int x, y;
        platform::Color32 expected;
    } halfway[] = {{615, 922, white},  {272, 415, white},  {958, 1430, white},  {265, 922, dimmed},
                   {965, 922, dimmed}, {615, 405, dimmed}, {615, 1440, dimmed}, {20, 20, dimmed}};
    for (const auto& p : halfway) EXPECT_EQ(pixel(p.x, p.y), p.expected) << p.x << ", " << p.y;

    engine->RunFrame(0.1);
    frame.Draw(*engine);
    // On the rectangle (100, 50, 200, 80): pixels 540 to 840 across, 825 to 945 down.
    const struct {
        int x, y;
        platform::Color32 expected;
    } end[] = {{690, 885, white},  {542, 827, white},  {838, 943, white},  {535, 885, dimmed},
               {845, 885, dimmed}, {690, 820, dimmed}, {690, 950, dimmed}, {615, 1000, dimmed}};
    for (const auto& p : end) EXPECT_EQ(pixel(p.x, p.y), p.expected) << p.x << ", " << p.y;
}

}  // namespace
}  // namespace host
