// A boot whose download cache already holds the 10,000 files of the bundle
// manifest, all current, but no cached manifest: every file is hashed to
// find that nothing is to be fetched. From the engine's start to "Startup",
// against one md5sum process hashing the same files. Both read from a warm
// page cache.
#include "BootBench.h"
#include "Ratio.h"
#include "ScratchFile.h"
#include "Tool.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::bench {
namespace {

constexpr int kFiles = 10000;
// Sizes spread evenly over 4 to 56 KiB: about 290 MiB in all.
constexpr std::size_t kMinSize = std::size_t{4} << 10;
constexpr std::size_t kMaxSize = std::size_t{56} << 10;
// Measured runs of each side, after an unmeasured one that warms the caches.
constexpr int kRuns = 5;

struct CachedFiles {
    BootBench boot;
    std::vector<std::string> md5sum{"md5sum"};

    CachedFiles() {
        std::mt19937 generator(20240502);
        std::uniform_int_distribution<std::size_t> sizeOf(kMinSize, kMaxSize);
        std::vector<std::size_t> sizes;
        std::size_t total = 0;
        for (int i = 0; i < kFiles; ++i) total += sizes.emplace_back(sizeOf(generator));
        const std::string bytes = ScratchFile::RandomBytes(total);
        std::string manifest;
        std::size_t at = 0;
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "bundle" + std::to_string(i) + ".ab";
            const std::string_view content = std::string_view(bytes).substr(at, sizes[i]);
            at += sizes[i];
            const auto path = boot.CachePath() / name;
            BootBench::WriteFile(path, content);
            manifest += BootBench::ManifestLine(name, content);
            md5sum.push_back(path.string());
        }
        BootBench::WriteFile(boot.Bundles() / "version.txt", manifest);
        BootBench::Sync();
    }
};

CachedFiles& Data() {
    static CachedFiles files;
    return files;
}

void BootVersionCheck(benchmark::State& state) try {
    auto& data = Data();
    data.boot.Boot();  // warms the page cache
    for (auto _ : state) state.SetIterationTime(data.boot.Boot());
} catch (const std::exception& e) {
    state.SkipWithError(e.what());
}

void Md5sum(benchmark::State& state) try {
    auto& data = Data();
    // A file it cannot read makes md5sum fail: all were hashed.
    Tool::Time(data.md5sum);
    for (auto _ : state) state.SetIterationTime(Tool::Time(data.md5sum));
} catch (const std::exception& e) {
    state.SkipWithError(e.what());
}

BENCHMARK(BootVersionCheck)
    ->Name("Boot.VersionCheck/10000 cached files")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRuns);
BENCHMARK(Md5sum)
    ->Name("md5sum/10000 files")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRuns);
const bool compared = Ratio::Compare("Boot.VersionCheck/10000 cached files", "md5sum/10000 files");

}  // namespace
}  // namespace host::bench
