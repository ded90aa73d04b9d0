#include "Ratio.h"
#include "ScratchFile.h"
#include "Tool.h"

#include "util/Util.h"

#include <benchmark/benchmark.h>

namespace host::bench {
namespace {

constexpr std::size_t size = std::size_t{256} << 20;

const ScratchFile& File() {
    static ScratchFile file{ScratchFile::RandomBytes(size)};
    return file;
}

void MD5File(benchmark::State& state) {
    const auto& path = File().Path();
    for (auto _ : state) benchmark::DoNotOptimize(Util::MD5File(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void Md5sum(benchmark::State& state) {
    const std::vector<std::string> command{"md5sum", File().Path()};
    for (auto _ : state) {
        if (Tool::Run(command) != 0) state.SkipWithError("md5sum failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

BENCHMARK(MD5File)->Name("Util.MD5File/256MiB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Md5sum)->Name("md5sum/256MiB")->Unit(benchmark::kMillisecond)->UseRealTime();
const bool compared = Ratio::Compare("Util.MD5File/256MiB", "md5sum/256MiB");

}  // namespace
}  // namespace host::bench
