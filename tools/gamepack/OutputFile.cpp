#include "OutputFile.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace host::gamepack {
namespace {

// 0 or the errno of the failed write.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// mkstemp makes the file private; the outputs are content for others, so
// they get the mode an ordinary new file would get.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void OutputFile::Replace(const std::filesystem::path& path, std::string_view bytes) {
    std::string temporary = path.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    int error = fd < 0 ? errno : WriteAll(fd, bytes);
    if (fd >= 0) {
        if (!error && ::fchmod(fd, NewFileMode()) != 0) error = errno;
        if (::close(fd) != 0 && !error) error = errno;
        if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
        if (error) ::unlink(temporary.c_str());
    }
    if (error) throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(error));
}

}  // namespace host::gamepack
