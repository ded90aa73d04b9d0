#include "widgets/UIHollowMask.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetManager.h"
#include "core/AppConst.h"
#include "platform/backend/desktop/OffscreenFrame.h"
#include "platform/backend/desktop/TtfFont.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/device/Device.h"
#include "platform/io/PackageReader.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"
#include "support/LayerFixture.h"

namespace host {
namespace {

using platform::BundleWriter;
using platform::MaterialParameter;
using platform::UIRect;

void Write(const std::string& name, const BundleWriter& bundle) {
    std::ofstream(AppConst::CachePath() + name, std::ios::binary) << bundle.Bytes();
}

// The hole as the material holds it: centre and half-size in fractions of the UI screen.
struct Hole {
    float centerX, centerY, sizeX, sizeY;
};

// The layers of the first scene on a 1080 x 1920 screen (720 x 1280 UI
// units, 1.5 pixels a unit), and a download cache whose shaders.ab holds
// "Shaders/MaskHollow.mat", which names the shader asset of the hollow effect.
class UIHollowMaskTest : public test::LayerFixture {
protected:
    explicit UIHollowMaskTest(int width = 1080, int height = 1920) : mWidth(width), mHeight(height) {}

    void SetUp() override {
        LayerFixture::SetUp();
        SetScreen(mWidth, mHeight);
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

    // A white background under everything, and the screen drawn by the desktop back end.
    void DrawOverWhite() {
        if (!frame) {
            platform::SceneObject& back = platform::CreateUIObject(*engine, "Back", &layers->UIBackground()->Owner());
            auto& rect = static_cast<UIRect&>(back.GetTransform());
            rect.anchorMin = {0, 0};
            rect.anchorMax = {1, 1};
            rect.sizeDelta = {0, 0};
            back.AddComponent<platform::Image>()->color = {1, 1, 1, 1};
            const auto facts = platform::Device::Facts();
            frame = std::make_unique<platform::desktop::OffscreenFrame>(
                facts.screenWidth, facts.screenHeight,
                platform::desktop::TtfFont::FromPackage(platform::PackageReader(facts.packageRoot),
                                                        "fonts/DejaVuSans.ttf"));
        }
        frame->Draw(*engine);
    }
    // From the top-left corner of the screen.
    platform::Color32 Pixel(int x, int y) const {
        const SDL_Surface& s = frame->Surface();
        const auto* row = static_cast<const std::uint8_t*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch;
        platform::Color32 c;
        SDL_GetRGBA(reinterpret_cast<const std::uint32_t*>(row)[x], s.format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    struct Probe {
        int x, y;
        bool inHole;  // white there, dimmed to half elsewhere
    };
    void ExpectPixels(const std::vector<Probe>& probes) const {
        for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.inHole ? kWhite : kDimmed) << p.x << ", " << p.y;
    }

    static constexpr platform::Color32 kWhite{255, 255, 255, 255}, kDimmed{127, 127, 127, 255};
    LayerManager* layers = nullptr;
    AssetManager* assets = nullptr;
    platform::Image* image = nullptr;
    std::unique_ptr<platform::desktop::OffscreenFrame> frame;

private:
    int mWidth, mHeight;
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
    UIHollowMask& mask = Overlay();
    engine->RunFrame(0.1);
    mask.Set(100, 50, 200, 80, 0);
    mask.Play();
    engine->RunFrame(0.075);
    DrawOverWhite();
    // Halfway, (50, 25, 460, 680) units: pixels 270 to 960 across, 412 to 1433 down.
    ExpectPixels({{615, 922, true},
                  {272, 415, true},
                  {958, 1430, true},
                  {265, 922, false},
                  {965, 922, false},
                  {615, 405, false},
                  {615, 1440, false},
                  {20, 20, false}});

    engine->RunFrame(0.1);
    DrawOverWhite();
    // On the rectangle (100, 50, 200, 80): pixels 540 to 840 across, 825 to 945 down.
    ExpectPixels({{690, 885, true},
                  {542, 827, true},
                  {838, 943, true},
                  {535, 885, false},
                  {845, 885, false},
                  {690, 820, false},
                  {690, 950, false},
                  {615, 1000, false}});
}

// A 1536 x 2048 screen: the canvas is 960 x 1280 units, 1.6 pixels a unit,
// and the layers are a column of 720 units in its middle, pixels 192 to 1344.
class UIHollowMaskWideTest : public UIHollowMaskTest {
protected:
    UIHollowMaskWideTest() : UIHollowMaskTest(1536, 2048) {}
};

TEST_F(UIHollowMaskWideTest, TheHoleStaysOverItsTarget) {
    ASSERT_EQ(layers->ScreenSize(), (platform::Vec2{720, 1280}));
    UIHollowMask& mask = Overlay();
    platform::SceneObject& button = platform::CreateUIObject(*engine, "Button", &layers->UIModule()->Owner());
    auto& rect = static_cast<UIRect&>(button.GetTransform());
    rect.anchoredPosition = {100, 50};
    rect.sizeDelta = {200, 80};
    engine->RunFrame(0.1);
    mask.Set(&rect, 0);
    DrawOverWhite();
    // The button: pixels 768 to 1088 across, 880 to 1008 down.
    ExpectPixels({{928, 944, true},
                  {770, 882, true},
                  {1086, 1006, true},
                  {764, 944, false},
                  {1092, 944, false},
                  {928, 876, false},
                  {928, 1012, false},
                  {200, 944, false}});
}

}  // namespace
}  // namespace host
