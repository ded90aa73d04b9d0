// Opens arbitrary bytes as a bundle and, when they open, touches everything
// the index gave: a fault shows as an AddressSanitizer report.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/Log.h"
#include "platform/bundle/BundleFile.h"

using namespace host::platform;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::ClearSinks();  // one warning per refused input would drown the fuzzer's own output
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bundle = BundleFile::OpenBytes(std::string(reinterpret_cast<const char*>(data), size));
    if (!bundle) return 0;
    std::size_t sum = 0;
    for (const auto& asset : bundle->Assets()) {
        for (const char c : asset.bytes) sum += static_cast<unsigned char>(c);
        if (bundle->Find(asset.name, asset.kind) != &asset) __builtin_trap();
        sum += bundle->Named(asset.name).size() + bundle->SubAssets(asset.name).size();
        if (const auto* manifest = std::get_if<BundleManifest>(&asset.details)) {
            for (const auto& name : manifest->AllBundles()) sum += manifest->Dependencies(name).size();
        }
    }
    static volatile std::size_t sink;
    sink = sum;  // keeps the reads
    return 0;
}
