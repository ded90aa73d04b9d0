// The content update against the limits it should reach:
// - 2,000 bundles of 8 KiB from a server that waits 20 ms before each answer,
//   fetched eight at a time ("PARALLEL" 8), against curl keeping eight
//   transfers in flight over the same addresses;
// - the frame in which a 64 MiB download completes, against an ordinary
//   frame of the same download: finishing a file must not stall the game.
#include "BootBench.h"
#include "Ratio.h"
#include "ScratchFile.h"
#include "Tool.h"

#include "util/Util.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::bench {
namespace {

using namespace std::chrono_literals;

constexpr int kFiles = 2000;
constexpr std::size_t kFileSize = std::size_t{8} << 10;
constexpr int kRuns = 3;  // each side, after an unmeasured one that warms the caches

struct DistantServer {
    BootBench boot{20ms};
    std::filesystem::path curlOutput = boot.Dir() / "curl";
    std::filesystem::path curlConfig = boot.Dir() / "curl.conf";

    DistantServer() {
        const std::string bytes = ScratchFile::RandomBytes(kFiles * kFileSize);
        const std::string stamp = "?r=" + std::to_string(Util::GetTime());
        std::string manifest, config;
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "bundle" + std::to_string(i) + ".ab";
            const std::string_view content = std::string_view(bytes).substr(i * kFileSize, kFileSize);
            BootBench::WriteFile(boot.Bundles() / name, content);
            manifest += BootBench::ManifestLine(name, content);
            config += "url = \"" + boot.Url("/content/android/" + name + stamp) + "\"\n";
            config += "output = \"" + (curlOutput / name).string() + "\"\n";
        }
        BootBench::WriteFile(boot.Bundles() / "version.txt", manifest);
        BootBench::WriteFile(curlConfig, config);
        boot.ConfigExtra("PARALLEL#8\n");
        BootBench::Sync();
    }
};

DistantServer& Distant() {
    static DistantServer server;
    return server;
}

void ParallelBoot(benchmark::State& state) try {
    auto& data = Distant();
    const auto boot = [&] {
        std::filesystem::remove_all(data.boot.CachePath());
        return data.boot.Boot();
    };
    boot();
    for (auto _ : state) state.SetIterationTime(boot());
} catch (const std::exception& e) {
    state.SkipWithError(e.what());
}

void ParallelCurl(benchmark::State& state) try {
    auto& data = Distant();
    const std::vector<std::string> command{"curl", "-s", "--no-progress-meter", "--fail", "--parallel", "--parallel-max", "8",
                                           "-K",   data.curlConfig.string()};
    const auto fetch = [&] {
        std::filesystem::remove_all(data.curlOutput);
        std::filesystem::create_directories(data.curlOutput);
        return Tool::Time(command);
    };
    fetch();
    for (auto _ : state) state.SetIterationTime(fetch());
} catch (const std::exception& e) {
    state.SkipWithError(e.what());
}

BENCHMARK(ParallelBoot)
    ->Name("Boot.Downloads/2000 files 8KiB 20ms away, PARALLEL 8")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRuns);
BENCHMARK(ParallelCurl)
    ->Name("curl --parallel-max 8/2000 files 8KiB 20ms away")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRuns);
const bool comparedParallel = Ratio::Compare("Boot.Downloads/2000 files 8KiB 20ms away, PARALLEL 8",
                                             "curl --parallel-max 8/2000 files 8KiB 20ms away");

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
