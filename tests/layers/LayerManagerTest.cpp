#include "layers/LayerManager.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/LayerFixture.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/base/Log.h"
#include "platform/ui/UIRect.h"

namespace host {
namespace {

using platform::UIRect;
using platform::Vec2;
using platform::Vec3;
using testing::ElementsAre;
using testing::IsEmpty;

void ExpectVec(Vec2 actual, Vec2 expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
}

void ExpectVec(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
}

class LayerManagerTest : public test::LayerFixture {
protected:
    // Starts the host on a screen, with the manager set up as the splash
    // step sets it up.
    LayerManager& StartOn(int width, int height) {
        SetScreen(width, height);
        return StartLayers();
    }

    static std::vector<UIRect*> Layers(const LayerManager& m) {
        std::vector<UIRect*> layers;
        for (platform::Transform* t : {m.UIBackground(), m.UIModule(), m.UIWindow(), m.UIPopup(), m.UIEffect()})
            layers.push_back(dynamic_cast<UIRect*>(t));
        return layers;
    }

    // Every layer has these edge offsets and this size.
    static void ExpectLayers(const LayerManager& m, Vec2 offsetMin, Vec2 offsetMax, Vec2 size) {
        for (UIRect* layer : Layers(m)) {
            ASSERT_NE(layer, nullptr);
            const std::string& name = layer->Owner().Name();
            ExpectVec(layer->OffsetMin(), offsetMin, name + " offsetMin");
            ExpectVec(layer->OffsetMax(), offsetMax, name + " offsetMax");
            ExpectVec(layer->GetRect().size(), size, name + " size");
        }
    }

    // The overlays under the root, in the order they were added.
    static std::vector<std::string> Overlays(const LayerManager& m) {
        std::vector<std::string> names;
        for (auto& child : m.UIRoot()->Owner().Children())
            if (child->Name() == "WideView" || child->Name() == "AdjustView") names.push_back(child->Name());
        return names;
    }
};

TEST_F(LayerManagerTest, FindsTheRootAndItsFiveLayers) {
    LayerManager& m = StartOn(1080, 1920);
    EXPECT_EQ(m.UIRoot(), &engine->FindWithTag("UIRoot")->GetTransform());
    const std::vector<std::string> names = {"UIBackground", "UIModule", "UIWindow", "UIPopup", "UIEffect"};
    const auto layers = Layers(m);
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_NE(layers[i], nullptr) << names[i];
        EXPECT_EQ(layers[i]->Owner().Name(), names[i]);
        EXPECT_EQ(layers[i]->Parent(), m.UIRoot());
    }
}

TEST_F(LayerManagerTest, NativeIsANewObjectAtTheTop) {
    LayerManager& m = StartOn(1080, 1920);
    ASSERT_NE(m.Native(), nullptr);
    EXPECT_EQ(m.Native()->Owner().Name(), "Native");
    EXPECT_EQ(m.Native()->Parent(), nullptr);
    EXPECT_THAT(Roots("Native"), ElementsAre(&m.Native()->Owner()));
}

TEST_F(LayerManagerTest, TheDesignScreenIsLeftAsItIs) {
    LayerManager& m = StartOn(1080, 1920);
    EXPECT_THAT(Overlays(m), IsEmpty());
    ExpectVec(m.ScreenSize(), {720, 1280}, "ScreenSize");
    ExpectVec(m.ScreenScale(), {1.5f, 1.5f, 1}, "ScreenScale");
    ExpectLayers(m, {0, 0}, {0, 0}, {720, 1280});
    EXPECT_EQ(m.UIRoot()->Owner().GetComponent<platform::CanvasScaler>()->matchWidthOrHeight, 0);
}

TEST_F(LayerManagerTest, AWideScreenGetsACentredColumnOfTheDesignWidth) {
    // 1536 x 2048 is 720 x 960 units before the rule: a = 0.75, b = 240.
    LayerManager& m = StartOn(1536, 2048);
    EXPECT_THAT(Overlays(m), ElementsAre("WideView"));
    EXPECT_EQ(m.UIRoot()->Owner().GetComponent<platform::CanvasScaler>()->matchWidthOrHeight, 1);
    ExpectVec(dynamic_cast<UIRect*>(m.UIRoot())->GetRect().size(), {960, 1280}, "root size");
    ExpectLayers(m, {120, 0}, {-120, 0}, {720, 1280});
    ExpectVec(m.ScreenSize(), {720, 1280}, "ScreenSize");
    const float before = 1536.0f / 720;
    ExpectVec(m.ScreenScale(), Vec3{before, before, 1} * 0.75f, "ScreenScale");
}

struct ThresholdCase {
    int width, height;
    bool wide;
};

class LayerManagerThresholdTest : public LayerManagerTest, public testing::WithParamInterface<ThresholdCase> {};

// The canvas ratio is the screen ratio up to the rounding of the canvas
// scale: 1368 x 2400 comes out at exactly 0.57f (1140 x 2000, also 57:100,
// comes out one step above it), and 1142 x 2000 at 0.571.
INSTANTIATE_TEST_SUITE_P(Screens, LayerManagerThresholdTest,
                         testing::Values(ThresholdCase{1368, 2400, false}, ThresholdCase{1142, 2000, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_P(LayerManagerThresholdTest, TheWideRuleStartsAbove0Point57) {
    const ThresholdCase c = GetParam();
    LayerManager& m = StartOn(c.width, c.height);
    if (c.wide) {
        EXPECT_THAT(Overlays(m), ElementsAre("WideView"));
        ExpectVec(m.ScreenSize(), {720, 1280}, "ScreenSize");
    } else {
        ASSERT_EQ(m.ScreenSize().x / m.ScreenSize().y, 0.57f);
        EXPECT_THAT(Overlays(m), IsEmpty());
        ExpectLayers(m, {0, 0}, {0, 0}, m.ScreenSize());
    }
}

TEST_F(LayerManagerTest, ATallScreenKeepsBandsFreeWhenAskedFor) {
    LayerManager& m = StartOn(1080, 2340);
    EXPECT_THAT(Overlays(m), IsEmpty());
    ExpectVec(m.ScreenSize(), {720, 1560}, "ScreenSize");

    m.Adjust(1600);
    m.Adjust(1560);
    EXPECT_THAT(Overlays(m), IsEmpty()) << "only a height below the usable one counts";
    ExpectLayers(m, {0, 0}, {0, 0}, {720, 1560});

    m.Adjust(1500);
    EXPECT_THAT(Overlays(m), ElementsAre("AdjustView"));
    ExpectLayers(m, {0, 58}, {0, -58}, {720, 1444});
    ExpectVec(m.ScreenSize(), {720, 1444}, "ScreenSize");

    m.Adjust(1500);
    EXPECT_THAT(Overlays(m), ElementsAre("AdjustView")) << "1500 is no longer below 1444";
}

TEST_F(LayerManagerTest, EveryAdjustmentAddsAnOverlayAndReplacesTheOffsets) {
    LayerManager& m = StartOn(1536, 2048);
    m.Adjust(1200);
    EXPECT_THAT(Overlays(m), ElementsAre("WideView", "AdjustView"));
    ExpectLayers(m, {0, 58}, {0, -58}, {960, 1164});
    ExpectVec(m.ScreenSize(), {720, 1164}, "ScreenSize");

    m.Adjust(1000);
    EXPECT_THAT(Overlays(m), ElementsAre("WideView", "AdjustView", "AdjustView"));
    ExpectVec(m.ScreenSize(), {720, 1048}, "ScreenSize");
}

TEST_F(LayerManagerTest, WithoutAUIRootTheManagerHasNoLayers) {
    auto* m = engine->CreateObject("Host").AddComponent<LayerManager>();
    m->Initialize();

    const auto lines = log->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, platform::LogLevel::Error);
    EXPECT_EQ(lines[0].text, "UIRoot is null!!");
    for (platform::Transform* t :
         {m->UIRoot(), m->UIBackground(), m->UIModule(), m->UIWindow(), m->UIPopup(), m->UIEffect(), m->Native()})
        EXPECT_EQ(t, nullptr);
    EXPECT_THAT(Roots("Native"), IsEmpty());
}

}  // namespace
}  // namespace host
