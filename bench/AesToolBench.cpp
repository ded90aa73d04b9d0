#include "Ratio.h"
#include "ScratchFile.h"
#include "Tool.h"

#include "util/AesTool.h"

#include <benchmark/benchmark.h>

namespace host::bench {
namespace {

constexpr std::size_t size = std::size_t{64} << 20;
const std::string password = "benchmark pass phrase of 33 chars";

struct CipherData {
    std::string cipher = AesTool::Encrypt(ScratchFile::RandomBytes(size), password);
    ScratchFile file{cipher};
};

CipherData& Data() {
    static CipherData data;
    return data;
}

std::string KeyHex() {
    constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : AesTool::FmtPassword(password)) {
        hex += digits[c >> 4];
        hex += digits[c & 0xF];
    }
    return hex;
}

void Decrypt(benchmark::State& state) {
    const auto& cipher = Data().cipher;
    for (auto _ : state) benchmark::DoNotOptimize(AesTool::Decrypt(cipher, password));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cipher.size()));
}

void OpensslDecrypt(benchmark::State& state) {
    const std::vector<std::string> command{"openssl", "enc",  "-d",   "-aes-256-ecb", "-K",
                                           KeyHex(),  "-in",  Data().file.Path(), "-out", "/dev/null"};
    for (auto _ : state) {
        if (Tool::Run(command) != 0) state.SkipWithError("openssl enc -d failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Data().cipher.size()));
}

BENCHMARK(Decrypt)->Name("AesTool.Decrypt/64MiB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpensslDecrypt)->Name("openssl enc -d -aes-256-ecb/64MiB")->Unit(benchmark::kMillisecond)->UseRealTime();
const bool compared = Ratio::Compare("AesTool.Decrypt/64MiB", "openssl enc -d -aes-256-ecb/64MiB");

}  // namespace
}  // namespace host::bench
