// A first boot that downloads 2,000 bundles of 8 KiB from a server on
// 127.0.0.1, from the engine's start to "Startup", against one curl process
// fetching the same addresses in the same order on one connection. The boot
// also reads its settings and fetches its config and both manifests, which
// curl does not: that is what the host costs on top of the transfers.
#include "BootBench.h"
#include "Ratio.h"
#include "ScratchFile.h"
#include "Tool.h"

#include "util/Util.h"

#include <benchmark/benchmark.h>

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

struct Downloads {
    BootBench boot;
    std::filesystem::path curlOutput = boot.Dir() / "curl";
    std::filesystem::path curlConfig = boot.Dir() / "curl.conf";

    Downloads() {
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

Downloads& Data() {
    static Downloads downloads;
    return downloads;
}

void BootDownloads(benchmark::State& state) try {
    auto& data = Data();
    const auto boot = [&] {
        std::filesystem::remove_all(data.boot.CachePath());
        return data.boot.Boot();
    };
    boot();  // warms the page cache and the server's threads
    for (auto _ : state) state.SetIterationTime(boot());
} catch (const std::exception& e) {
    state.SkipWithError(e.what());
}

void CurlDownloads(benchmark::State& state) try {
    auto& data = Data();
    const std::vector<std::string> command{"curl", "-s", "--fail", "-K", data.curlConfig.string()};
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

BENCHMARK(BootDownloads)
    ->Name("Boot.Downloads/2000 files 8KiB")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRuns);
BENCHMARK(CurlDownloads)
    ->Name("curl -K/2000 files 8KiB")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRuns);
const bool compared = Ratio::Compare("Boot.Downloads/2000 files 8KiB", "curl -K/2000 files 8KiB");

}  // namespace
}  // namespace host::bench
