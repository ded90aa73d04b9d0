#pragma once

#include <filesystem>
#include <string>

namespace host::platform {

// The whole file as bytes. Throws std::runtime_error naming the file when it
// cannot be opened or read.
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace host::platform
