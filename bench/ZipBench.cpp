// Unpacking the packaged archive: 2,000 enciphered entries, 200 MiB in all,
// against unzip writing the same entries without deciphering them. Entries
// are deflated, as packaging tools leave them; cipher text does not shrink, so
// both sides mostly inflate stored blocks, check CRCs and write.
#include "Ratio.h"
#include "ScratchFile.h"
#include "Tool.h"

#include "core/AppConst.h"
#include "platform/io/ZipReader.h"
#include "util/AesTool.h"
#include "util/Zip.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::bench {
namespace {

constexpr int kEntries = 2000;
constexpr std::size_t kTotal = std::size_t{200} << 20;
constexpr std::size_t kPlainSize = kTotal / kEntries - 16;  // each entry grows by its padding block

// A temporary directory holding the archive and one destination per side.
class Workspace {
public:
    Workspace() : dir((std::filesystem::temp_directory_path() / "host_bench_XXXXXX").string()) {
        if (!::mkdtemp(dir.data())) throw std::runtime_error("cannot create " + dir);
        archive = dir + "/ab.zip";
        const std::string key = AppConst::KEY();
        const std::string plain = ScratchFile::RandomBytes(kPlainSize * kEntries);
        std::vector<std::string> entries;
        for (int i = 0; i < kEntries; ++i)
            entries.push_back(AesTool::Encrypt(std::string_view(plain).substr(i * kPlainSize, kPlainSize), key));

        int error = 0;
        zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
        if (!zip) throw std::runtime_error("cannot create " + archive);
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = "ab/" + std::to_string(i / 100) + "/bundle" + std::to_string(i) + ".ab";
            zip_source_t* data = zip_source_buffer(zip, entries[i].data(), entries[i].size(), 0);
            const zip_int64_t index = data ? zip_file_add(zip, name.c_str(), data, 0) : -1;
            if (index < 0 || zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) != 0)
                throw std::runtime_error("cannot add " + name);
        }
        if (zip_close(zip) != 0) throw std::runtime_error("cannot write " + archive);
        // On the disk before measuring, so that no write-back of it runs beside.
        const int fd = ::open(archive.c_str(), O_RDONLY);
        if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("cannot sync " + archive);
        ::close(fd);
    }
    ~Workspace() { std::filesystem::remove_all(dir); }

    std::string dir;
    std::string archive;
};

const Workspace& Data() {
    static Workspace workspace;
    return workspace;
}

void UnZipDirectory(benchmark::State& state) {
    const auto& data = Data();
    const std::string destination = data.dir + "/host/";
    for (auto _ : state) {
        auto stream = platform::ZipReader::OpenFile(data.archive);
        Zip::UnZipDirectory(stream, destination, {}, [](float) {}, 2048);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void Unzip(benchmark::State& state) {
    const auto& data = Data();
    const std::vector<std::string> command{"unzip", "-o", "-q", data.archive, "-d", data.dir + "/unzip"};
    for (auto _ : state) {
        if (Tool::Run(command) != 0) state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

BENCHMARK(UnZipDirectory)
    ->Name("Zip.UnZipDirectory/2000 entries 200MiB")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Unzip)->Name("unzip -o -q/2000 entries 200MiB")->Unit(benchmark::kMillisecond)->UseRealTime();
const bool compared = Ratio::Compare("Zip.UnZipDirectory/2000 entries 200MiB", "unzip -o -q/2000 entries 200MiB");

}  // namespace
}  // namespace host::bench
