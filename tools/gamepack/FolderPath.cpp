#include "FolderPath.h"

namespace host::gamepack {

bool FolderPath::Contains(const std::filesystem::path& root, const std::filesystem::path& path) {
    const auto relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

bool FolderPath::Climbs(std::string_view name) {
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return true;
    return false;
}

}  // namespace host::gamepack
