#include <gtest/gtest.h>

#include "layers/UIDepth.h"
#include "layers/UISortingOrder.h"
#include "platform/scene/Renderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/UIRect.h"
#include "support/EngineFixture.h"

namespace host {
namespace {

using platform::Canvas;
using platform::Renderer;
using platform::SceneObject;

// A screen canvas with a window at order 10 and a popup at order 20, both
// canvases that override sorting, as the layers' windows are.
class DepthAndSortingTest : public platform::EngineTest {
protected:
    DepthAndSortingTest() {
        root.AddComponent<Canvas>();
        for (auto [o, order] : {std::pair{&window, 10}, std::pair{&popup, 20}}) {
            auto* canvas = o->AddComponent<Canvas>();
            canvas->overrideSorting = true;
            canvas->sortingOrder = order;
        }
    }

    // An effect of two renderers, one on a child, as particle systems are made.
    SceneObject& Effect(SceneObject& parent) {
        SceneObject& effect = platform::CreateUIObject(engine, "Effect", &parent);
        effect.AddComponent<Renderer>();
        platform::CreateUIObject(engine, "Sparks", &effect).AddComponent<Renderer>();
        return effect;
    }
    static std::vector<int> Orders(const SceneObject& o) {
        std::vector<int> orders;
        for (const Renderer* r : Renderer::InTree(o)) orders.push_back(r->sortingOrder);
        return orders;
    }

    SceneObject& root = platform::CreateUIObject(engine, "UIRoot");
    SceneObject& window = platform::CreateUIObject(engine, "Window", &root);
    SceneObject& popup = platform::CreateUIObject(engine, "Popup", &root);
};

TEST_F(DepthAndSortingTest, AnEffectInAWindowDrawsOneAboveItAndBelowThePopup) {
    SceneObject& effect = Effect(platform::CreateUIObject(engine, "Content", &window));
    effect.AddComponent<UISortingOrder>();
    engine.RunFrame(0.1);
    EXPECT_EQ(Orders(effect), (std::vector<int>{11, 11}));
    EXPECT_LT(11, popup.GetComponent<Canvas>()->DrawOrder());

    // Reset applies the window's order as it is now.
    window.GetComponent<Canvas>()->sortingOrder = 30;
    effect.GetComponent<UISortingOrder>()->orderInParent = 2;
    effect.GetComponent<UISortingOrder>()->Reset();
    EXPECT_EQ(Orders(effect), (std::vector<int>{32, 32}));
}

TEST_F(DepthAndSortingTest, AnObjectWithItsOwnCanvasSortsAboveTheCanvasItIsDrawnWith) {
    // The nested canvas in between does not sort alone: it draws at the window's order.
    SceneObject& nested = platform::CreateUIObject(engine, "Nested", &window);
    nested.AddComponent<Canvas>()->sortingOrder = -4;
    SceneObject& badge = platform::CreateUIObject(engine, "Badge", &nested);
    auto& own = *badge.AddComponent<Canvas>();
    badge.AddComponent<UISortingOrder>()->orderInParent = 3;
    engine.RunFrame(0.1);
    EXPECT_TRUE(own.overrideSorting);
    EXPECT_EQ(own.sortingOrder, 13);
    EXPECT_EQ(own.DrawOrder(), 13);
}

TEST_F(DepthAndSortingTest, WithoutACanvasAboveSortingOrderChangesNothing) {
    SceneObject& effect = Effect(engine.CreateObject("World"));
    effect.AddComponent<UISortingOrder>();
    SceneObject& alone = platform::CreateUIObject(engine, "Alone");
    auto& canvas = *alone.AddComponent<Canvas>();
    canvas.sortingOrder = 5;
    alone.AddComponent<UISortingOrder>();
    engine.RunFrame(0.1);
    EXPECT_EQ(Orders(effect), (std::vector<int>{0, 0}));
    EXPECT_FALSE(canvas.overrideSorting);
    EXPECT_EQ(canvas.sortingOrder, 5);
}

TEST_F(DepthAndSortingTest, DepthGivesAnObjectWithoutACanvasOneThatOverridesSortingAndARaycaster) {
    SceneObject& panel = platform::CreateUIObject(engine, "Panel", &window);
    panel.AddComponent<UIDepth>();
    engine.RunFrame(0.1);
    auto* canvas = panel.GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->overrideSorting);
    EXPECT_EQ(canvas->sortingOrder, 2);
    EXPECT_EQ(panel.GetComponents<platform::GraphicRaycaster>().size(), 1u);

    // Applied again it adds nothing more.
    panel.SetActive(false);
    panel.SetActive(true);
    EXPECT_EQ(panel.GetComponents<Canvas>().size(), 1u);
    EXPECT_EQ(panel.GetComponents<platform::GraphicRaycaster>().size(), 1u);
}

TEST_F(DepthAndSortingTest, ReenablingAppliesTheOrderDepthHoldsThen) {
    SceneObject& panel = platform::CreateUIObject(engine, "Panel", &window);
    auto& depth = *panel.AddComponent<UIDepth>();
    engine.RunFrame(0.1);
    auto& canvas = *panel.GetComponent<Canvas>();
    canvas.sortingOrder = 40;  // changed by someone else
    depth.order = 7;
    EXPECT_EQ(canvas.sortingOrder, 40) << "only enabling applies";
    depth.SetEnabled(false);
    depth.SetEnabled(true);
    EXPECT_EQ(canvas.sortingOrder, 7);
    depth.order = 8;
    panel.SetActive(false);
    panel.SetActive(true);
    EXPECT_EQ(canvas.sortingOrder, 8);
}

TEST_F(DepthAndSortingTest, DepthOfRenderersSetsEveryRendererOfTheObjectAndItsChildren) {
    SceneObject& effect = Effect(window);
    auto& depth = *effect.AddComponent<UIDepth>();
    depth.isUI = false;
    depth.order = 25;
    engine.RunFrame(0.1);
    EXPECT_EQ(Orders(effect), (std::vector<int>{25, 25}));
    EXPECT_EQ(effect.GetComponent<Canvas>(), nullptr);
}

}  // namespace
}  // namespace host
