// A frame of a recycling vertical list scrolling at a steady 30 units a
// frame, up and down between its ends, with a list of 100,000 rows against
// the same list of 100 rows: the ratio is what the length of the data costs
// a frame (the target is at most 1.2). Each item's text is set to its row as
// it is filled. The list must make no scene object once it has started: the
// objects are counted before and after the timed frames.
#include <benchmark/benchmark.h>

#include <string>

#include "Ratio.h"
#include "platform/controls/ScrollView.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "widgets/UILayoutVertical.h"

namespace host::bench {
namespace {

using namespace platform;

constexpr double kFrame = 1.0 / 60;
constexpr float kSpeed = 30;  // units a frame

UIRect& RectOf(SceneObject& object) { return static_cast<UIRect&>(object.GetTransform()); }

long CountObjects(const SceneObject& object) {
    long count = 1;
    for (const auto& child : object.Children()) count += CountObjects(*child);
    return count;
}

long CountObjects(const Engine& engine) {
    long count = 0;
    for (const auto& root : engine.Roots()) count += CountObjects(*root);
    return count;
}

void ScrollList(benchmark::State& state, int rows) {
    Engine engine;
    SceneObject& view = CreateUIObject(engine, "View");
    RectOf(view).sizeDelta = {600, 1000};
    auto& scroll = *view.AddComponent<ScrollView>();
    scroll.movementType = ScrollView::MovementType::Unrestricted;
    scroll.inertia = false;
    SceneObject& content = CreateUIObject(engine, "Content", &view);
    scroll.content = &RectOf(content);
    SceneObject& row = CreateUIObject(engine, "Row");
    RectOf(row).sizeDelta = {600, 100};
    row.AddComponent<Text>()->fontSize = 24;
    row.SetActive(false);
    auto& list = *content.AddComponent<UILayoutVertical>();
    list.spacing = 10;
    long fills = 0;
    list.onUpdate = [&fills](SceneObject* item, int index) {
        item->GetComponent<Text>()->text = std::to_string(index);
        ++fills;
    };
    list.SetItemRenderer(&row);
    list.SetDataCount(rows);
    engine.RunFrame(kFrame);
    const long objects = CountObjects(engine);
    const float end = static_cast<float>(rows) * 110 - 10 - 1000;
    float y = 0, direction = 1;
    for (auto _ : state) {
        y += direction * kSpeed;
        if (y >= end || y <= 0) direction = -direction;
        RectOf(content).anchoredPosition.y = y;
        engine.RunFrame(kFrame);
    }
    if (CountObjects(engine) != objects) state.SkipWithError("the list made scene objects while it scrolled");
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["fills/frame"] = static_cast<double>(fills) / static_cast<double>(state.iterations());
}

void ScrollLongList(benchmark::State& state) { ScrollList(state, 100000); }
void ScrollShortList(benchmark::State& state) { ScrollList(state, 100); }

BENCHMARK(ScrollLongList)->Name("UILayoutVertical.Scroll/100000")->UseRealTime();
BENCHMARK(ScrollShortList)->Name("UILayoutVertical.Scroll/100")->UseRealTime();
const bool compared = Ratio::Compare("UILayoutVertical.Scroll/100000", "UILayoutVertical.Scroll/100");

}  // namespace
}  // namespace host::bench
