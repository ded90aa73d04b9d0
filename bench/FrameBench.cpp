// One frame's cost with 10,000 updating components, against a bare loop
// making the same virtual calls on the same components: the ratio is what the
// frame loop adds to the calls. A second baseline calls minimal objects, to
// show what the components' own size costs in memory traffic.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Ratio.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"

namespace host::bench {
namespace {

constexpr int kComponents = 10000;
constexpr double kFrame = 1.0 / 60;

class Ticker : public platform::Component {
    HOST_OBJECT(Ticker, platform::Component)

public:
    void Update() override { ++ticks; }
    long ticks = 0;
};

HOST_DESCRIBE(Ticker) {}

// Out of line, so that the compiler cannot turn the calls into inlined
// increments: the baseline pays for a call, as the engine does.
struct BareTicker {
    virtual ~BareTicker() = default;
    [[gnu::noinline]] virtual void Update() { ++ticks; }
    long ticks = 0;
};

struct Scene {
    platform::Engine engine;
    std::vector<platform::Component*> tickers;

    Scene() {
        for (int i = 0; i < kComponents; ++i) tickers.push_back(engine.CreateObject("Ticker").AddComponent<Ticker>());
        engine.RunFrame(kFrame);  // runs the Starts
    }
};

void EngineFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.engine.RunFrame(kFrame);
}
BENCHMARK(EngineFrame)->Name("Engine.RunFrame/10000 updates")->Repetitions(5);

void SameComponents(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        for (platform::Component* c : scene.tickers) c->Update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SameComponents)->Name("virtual calls on the same components/10000")->Repetitions(5);

void BareObjects(benchmark::State& state) {
    std::vector<std::unique_ptr<BareTicker>> owned;
    std::vector<BareTicker*> tickers;
    for (int i = 0; i < kComponents; ++i) {
        owned.push_back(std::make_unique<BareTicker>());
        tickers.push_back(owned.back().get());
    }
    for (auto _ : state) {
        for (BareTicker* t : tickers) t->Update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BareObjects)->Name("virtual calls on 16-byte objects/10000")->Repetitions(5);

const bool kCompared = Ratio::Compare("Engine.RunFrame/10000 updates", "virtual calls on the same components/10000") &&
                       Ratio::Compare("Engine.RunFrame/10000 updates", "virtual calls on 16-byte objects/10000");

}  // namespace
}  // namespace host::bench
