#include "util/Zip.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <ranges>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/AppConst.h"
#include "core/HostLog.h"
#include "util/AesTool.h"

namespace host {
namespace {

// Callers ask for small buffers; copying megabytes at a time keeps the
// unpacking close to the speed of the disk.
constexpr std::size_t kCopyBuffer = std::size_t{1} << 20;

// A file written beside its target under a temporary name and renamed over
// the target once complete, so that an interrupted unpacking never leaves a
// partial file under the real name. Dropped without Commit, it is removed.
class PartFile {
public:
    explicit PartFile(std::string target) : mTarget(std::move(target)), mTemp(mTarget + ".XXXXXX") {
        mFd = ::mkstemp(mTemp.data());
        if (mFd < 0) Fail("cannot create a file beside");
    }
    ~PartFile() {
        if (mFd >= 0) {
            ::close(mFd);
            ::unlink(mTemp.c_str());
        }
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    void Write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t count = ::write(mFd, bytes.data(), bytes.size());
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) Fail("cannot write");
            bytes.remove_prefix(static_cast<std::size_t>(count));
        }
    }

    void Commit() {
        const int closed = ::close(std::exchange(mFd, -1));
        if (closed != 0 || ::rename(mTemp.c_str(), mTarget.c_str()) != 0) {
            const int error = errno;
            ::unlink(mTemp.c_str());
            errno = error;
            Fail("cannot write");
        }
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::system_error(errno, std::generic_category(), what + " " + mTarget);
    }

    std::string mTarget;
    std::string mTemp;
    int mFd;
};

// Whether name, appended to the destination, stays below it: relative and
// made of proper names only (no empty, "." or ".." parts).
bool StaysInside(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    for (const auto part : std::views::split(name, '/')) {
        const std::string_view text(part.begin(), part.end());
        if (text.empty() || text == "." || text == "..") return false;
    }
    return true;
}

}  // namespace

void Zip::UnZipDirectory(platform::ZipReader& stream, const std::string& unZipDirecotyPath,
                         const std::map<std::string, std::string>& map, const std::function<void(float)>& action,
                         std::size_t buffSize) {
    const std::string skip = AppConst::Is32Bit() ? "lua64" : "lua32";
    const std::string key = AppConst::KEY();
    std::vector<char> input(std::max(buffSize, kCopyBuffer));
    std::vector<char> output(input.size() + CipherTransform::BlockSize);
    const auto report = [&] {
        action(static_cast<float>(static_cast<double>(stream.Position()) / static_cast<double>(stream.Length())));
    };

    while (stream.Next()) {
        const platform::ZipEntry& entry = stream.Entry();
        std::string name = entry.name;
        std::replace(name.begin(), name.end(), '\\', '/');
        if (name.empty() || name.back() == '/') {
            report();
            continue;
        }
        if (entry.compressedSize == 0) break;
        if (auto mapped = map.find(name); mapped != map.end()) name = mapped->second;
        if (name.starts_with(skip)) continue;
        if (!StaysInside(name)) {
            LogError("Refused zip entry \"" + entry.name + "\": \"" + name +
                     "\" leaves the destination directory");
            continue;
        }

        const std::string path = unZipDirecotyPath + name;
        const auto folder = std::filesystem::path(path).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder);
        PartFile file(path);
        std::optional<CipherTransform> decipher;
        if (!name.ends_with(".txt")) decipher.emplace(AesTool::CreateDecryptor(key));
        while (const std::size_t count = stream.Read(input)) {
            const std::string_view chunk(input.data(), count);
            file.Write(decipher ? std::string_view(output.data(), decipher->Update(chunk, output)) : chunk);
        }
        if (decipher) file.Write(std::string_view(output.data(), decipher->Final(output)));
        file.Commit();
        report();
    }
}

}  // namespace host
