#include "platform/io/PackageReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace host::platform {
namespace {

PackageError NotFound(std::string_view relativePath) {
    return PackageError("package file not found: " + std::string(relativePath));
}

PackageError Leaves(std::string_view relativePath) {
    return PackageError("path leaves the package: " + std::string(relativePath));
}

class OpenFile {
public:
    explicit OpenFile(const std::filesystem::path& path) : mFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (mFd >= 0) ::close(mFd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return mFd; }

private:
    int mFd;
};

}  // namespace

PackageReader::PackageReader(std::string root) : mRoot(std::move(root)) {
    std::error_code error;
    mResolvedRoot = std::filesystem::weakly_canonical(mRoot, error);
    if (error) throw PackageError("cannot open package " + mRoot + ": " + error.message());
}

std::string PackageReader::ReadFile(std::string_view relativePath) const {
    const OpenFile file(Resolve(relativePath));
    struct stat info {};
    if (file.fd() < 0 || ::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) throw NotFound(relativePath);

    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t count = ::read(file.fd(), bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) throw PackageError("cannot read package file: " + std::string(relativePath));
        done += static_cast<std::size_t>(count);
    }
    return bytes;
}

bool PackageReader::Exists(std::string_view relativePath) const {
    std::error_code error;
    return std::filesystem::is_regular_file(Resolve(relativePath), error);
}

std::string PackageReader::FullPath(std::string_view relativePath) const {
    Resolve(relativePath);  // refuses what leaves the package
    return (std::filesystem::path(mRoot) / std::filesystem::path(relativePath).lexically_normal()).string();
}

// The file's real location, every symbolic link followed, so that the check
// sees where an open lands.
std::filesystem::path PackageReader::Resolve(std::string_view relativePath) const {
    const auto relative = std::filesystem::path(relativePath).lexically_normal();
    if (relative.has_root_path() || (!relative.empty() && *relative.begin() == "..")) throw Leaves(relativePath);

    std::error_code error;
    auto resolved = std::filesystem::weakly_canonical(mResolvedRoot / relative, error);
    if (error) return {};  // a looping link or an unreadable folder: nothing to open
    const auto inside = resolved.lexically_relative(mResolvedRoot);
    if (inside.empty() || *inside.begin() == "..") throw Leaves(relativePath);
    return resolved;
}

}  // namespace host::platform
