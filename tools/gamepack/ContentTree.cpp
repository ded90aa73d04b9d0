#include "ContentTree.h"

#include "FolderPath.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <system_error>

namespace host::gamepack {
namespace {

namespace fs = std::filesystem;

void CheckName(const std::string& name) {
    if (name.find_first_of("|\\\r\n") != std::string::npos)
        throw std::runtime_error("\"" + name + "\": names with '|', '\\' or line breaks cannot be packed");
    if (FolderPath::Climbs(name)) throw std::runtime_error("\"" + name + "\": names with '..' parts are refused");
}

[[noreturn]] void Fail(const fs::path& path, const std::error_code& error) {
    throw std::runtime_error("cannot read " + path.string() + ": " + error.message());
}

}  // namespace

ContentTree::ContentTree(const fs::path& root, const std::vector<fs::path>& leaveOut) {
    std::error_code error;
    const auto base = fs::canonical(root, error);
    if (error) Fail(root, error);
    std::vector<fs::path> skipped;
    for (const auto& path : leaveOut) skipped.push_back(fs::weakly_canonical(path));

    fs::recursive_directory_iterator walk(base, error), end;
    for (; !error && walk != end; walk.increment(error)) {
        const auto& path = walk->path();
        auto status = walk->symlink_status(error);
        if (error) Fail(path, error);
        if (fs::is_symlink(status)) {
            const auto target = fs::canonical(path, error);
            if (error) Fail(path, error);
            if (!FolderPath::Contains(base, target))
                throw std::runtime_error(path.string() + " is a symbolic link that leads out of " + root.string());
            status = fs::status(target, error);
            if (error) Fail(path, error);
            if (fs::is_directory(status))
                throw std::runtime_error(path.string() + " is a symbolic link to a folder, which is not followed");
        }
        if (!fs::is_regular_file(status)) continue;  // folders are walked into; devices and pipes are no content
        if (std::find(skipped.begin(), skipped.end(), path) != skipped.end()) continue;
        auto name = path.lexically_relative(base).generic_string();
        CheckName(name);
        const auto size = fs::file_size(path, error);
        if (error) Fail(path, error);
        mFiles.push_back({std::move(name), path, size});
    }
    if (error) Fail(root, error);
    std::sort(mFiles.begin(), mFiles.end(), [](const File& a, const File& b) { return a.name < b.name; });
}

std::uintmax_t ContentTree::TotalSize() const {
    return std::accumulate(mFiles.begin(), mFiles.end(), std::uintmax_t{0},
                           [](std::uintmax_t sum, const File& file) { return sum + file.size; });
}

}  // namespace host::gamepack
