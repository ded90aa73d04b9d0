#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <zip.h>

namespace host::platform {

// An archive that cannot be opened or read: not a zip, truncated, or data
// that fails to inflate or to match its CRC.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ZipEntry {
    std::string name;  // as stored, separators included
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
};

// Reads a zip archive entry by entry, in archive order, inflating each entry
// as it is read. The source is a file or bytes in memory. Errors throw
// ZipError.
class ZipReader {
public:
    static ZipReader OpenFile(const std::string& path);
    static ZipReader OpenBytes(std::string bytes);

    // Moves to the next entry; false after the last.
    bool Next();
    const ZipEntry& Entry() const { return mEntry; }

    // Up to buffer.size() uncompressed bytes of the current entry; 0 at its
    // end, where the CRC is checked. Only after Next() returned true.
    std::size_t Read(std::span<char> buffer);

    // How far the source is consumed once the current entry is: where the
    // next entry begins, and Length() for the last. 0 before the first.
    std::uint64_t Position() const { return mPosition; }
    std::uint64_t Length() const { return mLength; }

private:
    struct ArchiveClose {
        void operator()(zip_t* archive) const { zip_discard(archive); }
    };
    struct FileClose {
        void operator()(zip_file_t* file) const { zip_fclose(file); }
    };
    using Archive = std::unique_ptr<zip_t, ArchiveClose>;

    ZipReader(std::string source, std::unique_ptr<const std::string> bytes, Archive archive,
              std::uint64_t length, std::vector<std::uint64_t> offsets);

    std::string mSource;                        // the path, for messages
    std::unique_ptr<const std::string> mBytes;  // the archive in memory, kept while libzip reads it
    Archive mArchive;
    std::unique_ptr<zip_file_t, FileClose> mFile;  // the current entry, opened by the first Read
    std::uint64_t mLength;
    std::vector<std::uint64_t> mOffsets;  // of each entry's local header
    std::uint64_t mNext = 0;
    std::optional<std::uint64_t> mCurrent;  // index of the current entry
    ZipEntry mEntry;
    std::uint64_t mPosition = 0;
};

}  // namespace host::platform
