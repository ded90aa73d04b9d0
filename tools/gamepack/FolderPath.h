#pragma once

#include <filesystem>
#include <string_view>

namespace host::gamepack {

// Tests that keep names and paths inside the folder they belong to.
class FolderPath {
public:
    // Whether path (canonical) is root (canonical) or lies below it.
    static bool Contains(const std::filesystem::path& root, const std::filesystem::path& path);

    // Whether a relative name has a ".." part.
    static bool Climbs(std::string_view name);
};

}  // namespace host::gamepack
