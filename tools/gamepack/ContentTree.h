#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace host::gamepack {

// The regular files below a content folder, named as the host names them:
// relative to the folder, "/" between parts, sorted byte by byte. Symbolic
// links are followed only to files inside the folder. Names that the host's
// formats cannot carry ("|" and line breaks separate manifest fields and
// lines, "\" is read as "/" in archives, ".." would leave the cache) are
// refused rather than mangled. Failures throw std::runtime_error.
class ContentTree {
public:
    struct File {
        std::string name;
        std::filesystem::path path;
        std::uintmax_t size = 0;
    };

    // Files at the paths in leaveOut (the command's own outputs, when they
    // lie inside root) are not listed.
    ContentTree(const std::filesystem::path& root, const std::vector<std::filesystem::path>& leaveOut);

    const std::vector<File>& Files() const { return mFiles; }
    std::uintmax_t TotalSize() const;

private:
    std::vector<File> mFiles;
};

}  // namespace host::gamepack
