// The UI's input costs. A press and release over 5,000 UI elements, through
// the engine's input queue, the event system's hit test and the click's
// dispatch, against a linear scan of the same rectangles in a flat array,
// once for the press and once for the release: the ratio is what the draw
// order, the layout check and the dispatch add to the bare scan. The point
// lies on the back-most element only, so that both look at every one.
//
// A headless frame with 2,000 UI elements that did not change, against a
// frame of the same scene without them: the ratio is what the elements cost
// a frame in which nothing happens to them.
#include <benchmark/benchmark.h>

#include <vector>

#include "Ratio.h"
#include "platform/device/Device.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace host::bench {
namespace {

using namespace platform;

constexpr double kFrame = 1.0 / 60;
constexpr Vec2 kBackOnly{2, 2};  // screen pixels on the back-most element alone

class ClickCounter : public Component, public IPointerClickHandler {
    HOST_OBJECT(ClickCounter, Component)

public:
    void OnPointerClick(PointerEventData&) override { ++clicks; }
    long clicks = 0;
};

HOST_DESCRIBE(ClickCounter) {}

// A 720 x 1280 screen canvas on a 1080 x 1920 screen, with a back panel that
// counts clicks and `elements` tiles in rows of panels of 20, as a busy
// screen of the game would have them; every tenth is a text.
struct UIScene {
    Engine engine;
    SceneObject* back = nullptr;

    explicit UIScene(int elements) {
        DeviceFacts facts;
        facts.screenWidth = 1080;
        facts.screenHeight = 1920;
        Device::SetFacts(facts);
        EventSystem::Of(engine);
        SceneObject& root = CreateUIObject(engine, "UIRoot");
        root.AddComponent<Canvas>();
        root.AddComponent<CanvasScaler>()->referenceResolution = {720, 1280};
        root.AddComponent<GraphicRaycaster>();
        back = &CreateUIObject(engine, "Back", &root);
        auto& backRect = static_cast<UIRect&>(back->GetTransform());
        backRect.anchorMin = {0, 0};
        backRect.anchorMax = {1, 1};
        backRect.sizeDelta = {0, 0};
        back->AddComponent<Image>();
        back->AddComponent<ClickCounter>();
        SceneObject* panel = nullptr;
        for (int i = 0; i < elements; ++i) {
            if (i % 20 == 0) {
                panel = &CreateUIObject(engine, "Panel", &root);
                auto& rect = static_cast<UIRect&>(panel->GetTransform());
                rect.sizeDelta = {680, 20};
                rect.anchoredPosition = {0, static_cast<float>(i / 20 % 50) * 24 - 590};
            }
            SceneObject& tile = CreateUIObject(engine, "Tile", panel);
            auto& rect = static_cast<UIRect&>(tile.GetTransform());
            rect.sizeDelta = {30, 20};
            rect.anchoredPosition = {static_cast<float>(i % 20) * 34 - 323, 0};
            if (i % 10 == 9)
                tile.AddComponent<Text>();
            else
                tile.AddComponent<Image>();
        }
        engine.RunFrame(kFrame);
    }
};

void PressRelease(benchmark::State& state) {
    UIScene scene(5000);
    Input& input = Input::Of(scene.engine);
    for (auto _ : state) {
        input.Push(PointerInput{PointerInput::Phase::Press, 0, 0, kBackOnly});
        input.Push(PointerInput{PointerInput::Phase::Release, 0, 0, kBackOnly});
        scene.engine.RunFrame(kFrame);
    }
    if (scene.back->GetComponent<ClickCounter>()->clicks != static_cast<long>(state.iterations()))
        state.SkipWithError("the press and release did not click the back panel");
}
BENCHMARK(PressRelease)->Name("EventSystem press and release/5000 elements")->Repetitions(5);

// The same rectangles on the screen, back to front, scanned front to back for the first that holds the point.
void FlatScan(benchmark::State& state) {
    UIScene scene(5000);
    std::vector<Rect> rects;
    auto collect = [&](auto& self, const SceneObject& o) -> void {
        if (o.GetComponent<Graphic>()) {
            const auto corners = static_cast<const UIRect&>(o.GetTransform()).WorldCorners();
            rects.push_back({corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y});
        }
        for (auto& child : o.Children()) self(self, *child);
    };
    collect(collect, *scene.engine.Roots().front());
    for (auto _ : state) {
        for (int event = 0; event < 2; ++event) {
            Vec2 p = kBackOnly;
            benchmark::DoNotOptimize(p);
            size_t hit = rects.size();
            for (size_t i = rects.size(); i-- > 0;) {
                const Rect& r = rects[i];
                if (p.x >= r.x && p.y >= r.y && p.x <= r.x + r.width && p.y <= r.y + r.height) {
                    hit = i;
                    break;
                }
            }
            benchmark::DoNotOptimize(hit);
        }
    }
}
BENCHMARK(FlatScan)->Name("linear scan of the same rectangles, twice/5000")->Repetitions(5);

void FrameWith(benchmark::State& state) {
    UIScene scene(2000);
    for (auto _ : state) scene.engine.RunFrame(kFrame);
}
BENCHMARK(FrameWith)->Name("headless frame with 2000 unchanged UI elements")->Repetitions(5);

void FrameWithout(benchmark::State& state) {
    UIScene scene(0);
    for (auto _ : state) scene.engine.RunFrame(kFrame);
}
BENCHMARK(FrameWithout)->Name("headless frame of the same scene without them")->Repetitions(5);

const bool kCompared =
    Ratio::Compare("EventSystem press and release/5000 elements", "linear scan of the same rectangles, twice/5000") &&
    Ratio::Compare("headless frame with 2000 unchanged UI elements", "headless frame of the same scene without them");

}  // namespace
}  // namespace host::bench
