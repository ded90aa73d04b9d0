#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace host::platform {

// A package file that is missing, unreadable or outside the package.
class PackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads files of the installed package, a read-only directory. Paths are
// relative to its root and come from content, so any path that would leave
// the root (absolute, ".." above the root, a symbolic link pointing outside)
// is refused with a PackageError before anything is opened.
class PackageReader {
public:
    explicit PackageReader(std::string root);

    const std::string& Root() const { return mRoot; }

    // The whole file, as bytes.
    std::string ReadFile(std::string_view relativePath) const;
    // Whether relativePath names a regular file.
    bool Exists(std::string_view relativePath) const;
    // The root joined with the normalised relative path; the file need not exist.
    std::string FullPath(std::string_view relativePath) const;

private:
    std::filesystem::path Resolve(std::string_view relativePath) const;

    std::string mRoot;
    std::filesystem::path mResolvedRoot;
};

}  // namespace host::platform
