// Opening a bundle and reading its one text asset, against reading the same
// text from a plain file with open, fstat and read: the container's cost on
// top of the file system.
#include "Ratio.h"
#include "ScratchFile.h"

#include "platform/bundle/BundleFile.h"
#include "platform/bundle/BundleWriter.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace host::bench {
namespace {

constexpr const char* kName = "AssetConfig";

struct TextFiles {
    explicit TextFiles(std::size_t size) : text(ScratchFile::RandomBytes(size)), plain(text), bundle(Bundle(text)) {}

    static std::string Bundle(const std::string& text) {
        platform::BundleWriter writer;
        writer.AddText(kName, text);
        return writer.Bytes();
    }

    std::string text;
    ScratchFile plain;
    ScratchFile bundle;
};

template <std::size_t kSize>
const TextFiles& Files() {
    static const TextFiles files(kSize);
    return files;
}

template <std::size_t kSize>
void OpenBundle(benchmark::State& state) {
    const auto& files = Files<kSize>();
    for (auto _ : state) {
        const auto bundle = platform::BundleFile::Open(files.bundle.Path());
        const auto* text = bundle ? bundle->Find(kName, platform::AssetKind::Text) : nullptr;
        if (!text) state.SkipWithError("the bundle did not open");
        // A loaded text asset is a view of the bytes read, as the asset manager hands it out.
        benchmark::DoNotOptimize(text->bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.text.size()));
}

template <std::size_t kSize>
void ReadPlainFile(benchmark::State& state) {
    const auto& files = Files<kSize>();
    for (auto _ : state) {
        const int fd = ::open(files.plain.Path().c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        std::string text;
        if (fd >= 0 && ::fstat(fd, &status) == 0) {
            text.resize(static_cast<std::size_t>(status.st_size));
            if (::read(fd, text.data(), text.size()) != status.st_size) state.SkipWithError("short read");
        }
        if (fd < 0 || ::close(fd) != 0) state.SkipWithError("cannot read the plain file");
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.text.size()));
}

BENCHMARK(OpenBundle<4 << 10>)->Name("BundleFile.Open+text/4KiB")->UseRealTime();
BENCHMARK(ReadPlainFile<4 << 10>)->Name("open+read plain file/4KiB")->UseRealTime();
BENCHMARK(OpenBundle<1 << 20>)->Name("BundleFile.Open+text/1MiB")->UseRealTime();
BENCHMARK(ReadPlainFile<1 << 20>)->Name("open+read plain file/1MiB")->UseRealTime();
const bool comparedSmall = Ratio::Compare("BundleFile.Open+text/4KiB", "open+read plain file/4KiB");
const bool comparedLarge = Ratio::Compare("BundleFile.Open+text/1MiB", "open+read plain file/1MiB");

}  // namespace
}  // namespace host::bench
