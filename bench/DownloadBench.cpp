// A first boot that downloads 2,000 bundles of 8 KiB from a server on
// 127.0.0.1, from the engine's start to "Startup", against curl fetching the
// same addresses: one at a time on one connection from a server that answers
// at once, and eight at a time ("PARALLEL" 8 against curl --parallel-max 8)
// from a server that waits 20 ms before each answer, as a distant one would.
// The boot also reads its settings and fetches its config and both
// manifests, which curl does not: that is what the host costs on top of the
// transfers.
#include "BootBench.h"
#include "Ratio.h"
#include "ScratchFile.h"
#include "Tool.h"

#include "util/Util.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::bench {
namespace {

constexpr int kFiles = 2000;
constexpr std::size_t kFileSize = std::size_t{8} << 10;
// Measured runs of each side, after an unmeasured one that warms the caches.
constexpr int kRuns = 5;

using namespace std::chrono_literals;

struct Downloads {
    BootBench boot;
    std::filesystem::path curlOutput = boot.Dir() / "curl";
    std::filesystem::path curlConfig = boot.Dir() / "curl.conf";

    Downloads(std::chrono::milliseconds answerDelay, const std::string& configLines) : boot(answerDelay) {
        boot.ConfigExtra(configLines);
        const std::string bytes = ScratchFile::RandomBytes(kFiles * kFileSize);
        // The host stamps each address with the time; curl gets a stamp of
        // the same length.
        const std::string stamp = "?r=" + std::to_string(Util::GetTime());
        std::string manifest;
        std::string config;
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
        BootBench::Sync();
    }
};

Downloads& Nearby() {
    static Downloads downloads({}, "");
    return downloads;
}

Downloads& Distant() {
    static Downloads downloads(20ms, "PARALLEL#8\n");
    return downloads;
}

void BootDownloads(benchmark::State& state, Downloads& (*site)()) try {
    auto& data = site();
    const auto boot = [&] {
        std::filesystem::remove_all(data.boot.CachePath());
        return data.boot.Boot();
    };
    boot();  // warms the page cache and the server's threads
    for (auto _ : state) state.SetIterationTime(boot());
} catch (const std::exception& e) {
    state.SkipWithError(e.what());
}

void CurlDownloads(benchmark::State& state, Downloads& (*site)(), std::vector<std::string> options) try {
    auto& data = site();
    std::vector<std::string> command{"curl", "-s", "--no-progress-meter", "--fail"};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {"-K", data.curlConfig.string()});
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

BENCHMARK_CAPTURE(BootDownloads, nearby, &Nearby)
    ->Name("Boot.Downloads/2000 files 8KiB")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRuns);
BENCHMARK_CAPTURE(CurlDownloads, nearby, &Nearby, {})
    ->Name("curl -K/2000 files 8KiB")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRuns);
const bool compared = Ratio::Compare("Boot.Downloads/2000 files 8KiB", "curl -K/2000 files 8KiB");

BENCHMARK_CAPTURE(BootDownloads, distant, &Distant)
    ->Name("Boot.Downloads/2000 files 8KiB 20ms away, PARALLEL 8")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRuns);
BENCHMARK_CAPTURE(CurlDownloads, distant, &Distant, {"--parallel", "--parallel-max", "8"})
    ->Name("curl --parallel-max 8/2000 files 8KiB 20ms away")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRuns);
const bool comparedParallel = Ratio::Compare("Boot.Downloads/2000 files 8KiB 20ms away, PARALLEL 8",
                                             "curl --parallel-max 8/2000 files 8KiB 20ms away");

}  // namespace
}  // namespace host::bench
