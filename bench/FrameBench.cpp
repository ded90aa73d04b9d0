// One frame's cost with 10,000 updating components, against a bare loop
// making the same number of virtual calls.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Ratio.h"
#include "platform/Engine.h"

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

struct BareTicker {
    virtual ~BareTicker() = default;
    virtual void Update() { ++ticks; }
    long ticks = 0;
};

void EngineFrame(benchmark::State& state) {
    platform::Engine engine;
    for (int i = 0; i < kComponents; ++i) engine.CreateObject("Ticker").AddComponent<Ticker>();
    engine.RunFrame(kFrame);  // runs the Starts
    for (auto _ : state) engine.RunFrame(kFrame);
}
BENCHMARK(EngineFrame)->Name("Engine.RunFrame/10000 updates");

void BareLoop(benchmark::State& state) {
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
BENCHMARK(BareLoop)->Name("bare virtual loop/10000 updates");

const bool kCompared = Ratio::Compare("Engine.RunFrame/10000 updates", "bare virtual loop/10000 updates");

}  // namespace
}  // namespace host::bench
