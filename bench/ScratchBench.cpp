// One scratch stroke across a 1024 x 1024 card: the brush of the default
// radius every 4 pixels along the middle row, as a quick finger leaves it,
// through UIScrapeImage (clip, circle, transparency check, count, one
// revision), against a plain loop writing alpha 0 to the same pixels of a
// flat RGBA array. Both start each stroke on an opaque picture, made again
// outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Ratio.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"
#include "widgets/UIScrapeImage.h"

namespace host::bench {
namespace {

constexpr int kSide = 1024;
constexpr int kRadius = 10;
constexpr int kStep = 4;
constexpr int kRow = kSide / 2;

void ScrapeStroke(benchmark::State& state) {
    platform::Engine engine;
    platform::SceneObject& object = platform::CreateUIObject(engine, "Card");
    auto sprite = std::make_shared<platform::Sprite>();
    sprite->rect = {0, 0, kSide, kSide};
    sprite->texture = std::make_shared<platform::Texture>(
        "card", kSide, kSide, std::vector<std::uint8_t>(std::size_t{kSide} * kSide * 4, 255));
    object.AddComponent<platform::Image>()->sprite = sprite;
    auto& card = *object.AddComponent<UIScrapeImage>();
    card.radius = kRadius;
    engine.RunFrame(0);  // starts it
    for (auto _ : state) {
        for (int x = 0; x < kSide; x += kStep) card.Scratch(x, kRow);
        benchmark::DoNotOptimize(card.ChangePixels());
        state.PauseTiming();
        card.Reset();
        state.ResumeTiming();
    }
}

void FlatArrayStroke(benchmark::State& state) {
    std::vector<std::uint8_t> pixels(std::size_t{kSide} * kSide * 4, 255);
    for (auto _ : state) {
        for (int x = 0; x < kSide; x += kStep)
            for (int i = -kRadius; i < kRadius; ++i)
                for (int j = -kRadius; j < kRadius; ++j)
                    if (j * j + i * i <= kRadius * kRadius && x + j >= 0 && x + j < kSide)
                        pixels[(std::size_t(kRow + i) * kSide + std::size_t(x + j)) * 4 + 3] = 0;
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
        state.PauseTiming();
        std::memset(pixels.data(), 255, pixels.size());
        state.ResumeTiming();
    }
}

BENCHMARK(ScrapeStroke)->Name("UIScrapeImage.Scratch/stroke 1024x1024");
BENCHMARK(FlatArrayStroke)->Name("flat array/stroke 1024x1024");
const bool compared = Ratio::Compare("UIScrapeImage.Scratch/stroke 1024x1024", "flat array/stroke 1024x1024");

}  // namespace
}  // namespace host::bench
