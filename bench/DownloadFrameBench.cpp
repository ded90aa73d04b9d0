// The frame in which a 64 MiB download completes, against an ordinary frame
// of the same download (both run and drawn): finishing a file must not stall
// the game.
#include "BootBench.h"
#include "Ratio.h"
#include "ScratchFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::bench {
namespace {

constexpr int kRuns = 3;  // after an unmeasured one that warms the caches

// A 64 MiB bundle, then a small one whose start marks the frame in which the
// big one completed.
struct BigDownload {
    BootBench boot;

    BigDownload() {
        const std::string big = ScratchFile::RandomBytes(std::size_t{64} << 20);
        const std::string small = "small";
        BootBench::WriteFile(boot.Bundles() / "big.ab", big);
        BootBench::WriteFile(boot.Bundles() / "small.ab", small);
        BootBench::WriteFile(boot.Bundles() / "version.txt",
                             BootBench::ManifestLine("big.ab", big) + BootBench::ManifestLine("small.ab", small));
        BootBench::Sync();
    }

    struct Frames {
        double completion = 0;  // the frame that finished big.ab
        double ordinary = 0;    // the median frame while its bytes arrived
    };

    Frames Measure() {
        std::filesystem::remove_all(boot.CachePath());
        const auto frames = boot.BootFrames();
        auto logs = [&](std::size_t i, std::string_view part) {
            return std::any_of(frames[i].logged.begin(), frames[i].logged.end(),
                               [&](const std::string& line) { return line.find(part) != std::string::npos; });
        };
        std::size_t first = frames.size(), done = frames.size();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (first == frames.size() && logs(i, "Update file: ") && logs(i, "big.ab")) first = i;
            if (logs(i, "Update file: ") && logs(i, "small.ab")) done = i;
        }
        if (done >= frames.size() || done <= first + 2) throw std::runtime_error("the download took too few frames");
        std::vector<double> during;
        for (std::size_t i = first + 1; i < done; ++i) during.push_back(frames[i].seconds);
        std::nth_element(during.begin(), during.begin() + during.size() / 2, during.end());
        return {frames[done].seconds, during[during.size() / 2]};
    }
};

// Both benchmarks report the same boots: one measures, the other reads.
std::vector<BigDownload::Frames>& BigDownloadFrames() {
    static std::vector<BigDownload::Frames> runs = [] {
        BigDownload download;
        download.Measure();  // warms the caches
        std::vector<BigDownload::Frames> measured;
        for (int i = 0; i < kRuns; ++i) measured.push_back(download.Measure());
        return measured;
    }();
    return runs;
}

void CompletionFrame(benchmark::State& state) try {
    std::size_t i = 0;
    for (auto _ : state) state.SetIterationTime(BigDownloadFrames()[i++ % kRuns].completion);
} catch (const std::exception& e) {
    state.SkipWithError(e.what());
}

void OrdinaryFrame(benchmark::State& state) try {
    std::size_t i = 0;
    for (auto _ : state) state.SetIterationTime(BigDownloadFrames()[i++ % kRuns].ordinary);
} catch (const std::exception& e) {
    state.SkipWithError(e.what());
}

BENCHMARK(CompletionFrame)
    ->Name("Boot.Frame/a 64MiB download completes")
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kRuns);
BENCHMARK(OrdinaryFrame)
    ->Name("Boot.Frame/while it arrives")
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kRuns);
const bool comparedFrames = Ratio::Compare("Boot.Frame/a 64MiB download completes", "Boot.Frame/while it arrives");

}  // namespace
}  // namespace host::bench
