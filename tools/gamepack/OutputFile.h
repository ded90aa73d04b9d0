#pragma once

#include <filesystem>
#include <string_view>

namespace host::gamepack {

// Writes a whole file through a temporary file beside it, renamed over the
// target when complete, so that a failed run never leaves half a manifest or
// map behind. Failures throw std::runtime_error.
class OutputFile {
public:
    static void Replace(const std::filesystem::path& path, std::string_view bytes);
};

}  // namespace host::gamepack
