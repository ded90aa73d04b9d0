#pragma once

#include <string>
#include <string_view>

namespace host::test {

// A fresh directory under the system temporary directory, removed with all
// its contents when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return mPath; }

    // Writes bytes to a file below the directory, creating its folders;
    // returns the file's full path.
    std::string Write(std::string_view relativePath, std::string_view bytes) const;

private:
    std::string mPath;
};

}  // namespace host::test
