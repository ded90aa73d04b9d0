#include "ScratchFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace host::bench {

ScratchFile::ScratchFile(std::string_view content)
    : mPath((std::filesystem::temp_directory_path() / "host_bench_XXXXXX").string()) {
    int fd = ::mkstemp(mPath.data());
    if (fd < 0) throw std::runtime_error("cannot create " + mPath + ": " + std::strerror(errno));
    std::FILE* file = ::fdopen(fd, "wb");
    // Flushed to the disk, so that no write-back runs beside the measurements.
    bool written = file && std::fwrite(content.data(), 1, content.size(), file) == content.size() &&
                   std::fflush(file) == 0 && ::fsync(fd) == 0;
    if ((file ? std::fclose(file) : ::close(fd)) != 0 || !written) {
        std::remove(mPath.c_str());
        throw std::runtime_error("cannot write " + mPath);
    }
}

ScratchFile::~ScratchFile() { std::remove(mPath.c_str()); }

std::string ScratchFile::RandomBytes(std::size_t size) {
    std::mt19937_64 generator(20240501);
    std::string bytes(size, '\0');
    for (std::size_t at = 0; at < size; at += sizeof(std::uint64_t)) {
        auto word = generator();
        std::memcpy(bytes.data() + at, &word, std::min(sizeof word, size - at));
    }
    return bytes;
}

}  // namespace host::bench
