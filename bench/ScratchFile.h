#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host::bench {

// A temporary file with the given content, removed with the object.
class ScratchFile {
public:
    explicit ScratchFile(std::string_view content);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Path() const { return mPath; }

    // Reproducible pseudo-random bytes for benchmark inputs.
    static std::string RandomBytes(std::size_t size);

private:
    std::string mPath;
};

}  // namespace host::bench
