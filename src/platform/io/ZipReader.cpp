#include "platform/io/ZipReader.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace host::platform {
namespace {

// libzip keeps where each entry begins to itself, so the reader finds the
// local header offsets in the central directory, the way libzip does.
constexpr std::size_t kEndSize = 22;      // end of central directory record, without its comment
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::size_t kLocatorSize = 20;  // zip64 end of central directory locator
constexpr std::size_t kEnd64Size = 56;    // zip64 end of central directory record
constexpr std::size_t kHeaderSize = 46;   // central directory header, without name, extra field and comment
constexpr std::uint64_t kFull32 = 0xFFFFFFFF;

using ReadAt = std::function<std::string(std::uint64_t offset, std::size_t size)>;

// The little-endian number of `size` bytes at `at`; the caller checks bounds.
std::uint64_t Le(std::string_view bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string CodeText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The local header offset in an entry's zip64 extended information, which
// holds, in this order, only the values whose 32-bit fields are full.
std::optional<std::uint64_t> Zip64Offset(std::string_view extra, bool fullSize, bool fullCompressedSize) {
    while (extra.size() >= 4) {
        const auto id = Le(extra, 0, 2);
        const auto size = Le(extra, 2, 2);
        if (size > extra.size() - 4) return std::nullopt;
        if (id == 1) {
            const std::size_t at = 4 + 8 * (std::size_t{fullSize} + std::size_t{fullCompressedSize});
            if (at + 8 > 4 + size) return std::nullopt;
            return Le(extra, at, 8);
        }
        extra.remove_prefix(4 + size);
    }
    return std::nullopt;
}

// The offsets from the central directory that the end record at `at` in the
// archive's tail points to, or none when that directory is not the one libzip
// read (same entry count, same names in the same order).
std::optional<std::vector<std::uint64_t>> ReadDirectory(zip_t* archive, std::uint64_t length, std::string_view tail,
                                                        std::size_t at, const ReadAt& readAt) {
    const auto count = static_cast<std::uint64_t>(zip_get_num_entries(archive, 0));
    const std::uint64_t endOffset = length - tail.size() + at;
    std::uint64_t entries = Le(tail, at + 10, 2);
    std::uint64_t size = Le(tail, at + 12, 4);
    std::uint64_t offset = Le(tail, at + 16, 4);
    if (at >= kLocatorSize && tail.substr(at - kLocatorSize, 4) == "PK\x06\x07") {
        const std::uint64_t end64 = Le(tail, at - kLocatorSize + 8, 8);
        if (endOffset < kEnd64Size || end64 > endOffset - kEnd64Size) return std::nullopt;
        const std::string record = readAt(end64, kEnd64Size);
        if (record.compare(0, 4, "PK\x06\x06") != 0) return std::nullopt;
        entries = Le(record, 32, 8);
        size = Le(record, 40, 8);
        offset = Le(record, 48, 8);
    }
    if (entries != count || offset > endOffset || size > endOffset - offset) return std::nullopt;

    const std::string directory = readAt(offset, static_cast<std::size_t>(size));
    std::vector<std::uint64_t> offsets;
    std::size_t header = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (directory.size() - header < kHeaderSize || directory.compare(header, 4, "PK\x01\x02") != 0)
            return std::nullopt;
        const std::size_t nameSize = Le(directory, header + 28, 2);
        const std::size_t extraSize = Le(directory, header + 30, 2);
        const std::size_t commentSize = Le(directory, header + 32, 2);
        if (directory.size() - header - kHeaderSize < nameSize + extraSize + commentSize) return std::nullopt;
        const char* name = zip_get_name(archive, i, ZIP_FL_ENC_RAW);
        if (!name || std::string_view(directory).substr(header + kHeaderSize, nameSize) != name) return std::nullopt;

        std::optional<std::uint64_t> local = Le(directory, header + 42, 4);
        if (*local == kFull32)
            local = Zip64Offset(std::string_view(directory).substr(header + kHeaderSize + nameSize, extraSize),
                                Le(directory, header + 24, 4) == kFull32, Le(directory, header + 20, 4) == kFull32);
        if (!local) return std::nullopt;
        offsets.push_back(*local);
        header += kHeaderSize + nameSize + extraSize + commentSize;
    }
    return offsets;
}

// The local header offset of every entry, in libzip's index order. The end
// record is searched from the end of the archive backwards, as a comment may
// follow it.
std::vector<std::uint64_t> LocalHeaderOffsets(zip_t* archive, std::uint64_t length, const ReadAt& readAt,
                                              const std::string& source) {
    const auto tailSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(length, kLocatorSize + kEndSize + kMaxComment));
    const std::string tail = readAt(length - tailSize, tailSize);
    bool found = false;
    for (std::size_t at = tail.size() >= kEndSize ? tail.size() - kEndSize + 1 : 0; at-- > 0;) {
        if (tail.compare(at, 4, "PK\x05\x06") != 0) continue;
        found = true;
        if (auto offsets = ReadDirectory(archive, length, tail, at, readAt)) return std::move(*offsets);
    }
    // Without any end record it is no archive, even empty (libzip opens an
    // empty source as an empty archive).
    throw ZipError("cannot open zip archive " + source + ": " +
                   (found ? "Inconsistent central directory" : "Not a zip archive"));
}

}  // namespace

ZipReader ZipReader::OpenFile(const std::string& path) {
    int code = 0;
    Archive archive(zip_open(path.c_str(), ZIP_RDONLY, &code));
    if (!archive) throw ZipError("cannot open zip archive " + path + ": " + CodeText(code));

    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const auto end = file.tellg();
    if (!file) throw ZipError("cannot read zip archive " + path);
    const auto length = static_cast<std::uint64_t>(end);
    auto offsets = LocalHeaderOffsets(
        archive.get(), length,
        [&](std::uint64_t offset, std::size_t size) {
            std::string bytes(size, '\0');
            if (!file.seekg(static_cast<std::streamoff>(offset)) ||
                !file.read(bytes.data(), static_cast<std::streamsize>(size)))
                throw ZipError("cannot read zip archive " + path);
            return bytes;
        },
        path);
    return ZipReader(path, nullptr, std::move(archive), length, std::move(offsets));
}

ZipReader ZipReader::OpenBytes(std::string bytes) {
    const std::string source = "in memory";
    auto kept = std::make_unique<const std::string>(std::move(bytes));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* data = zip_source_buffer_create(kept->data(), kept->size(), 0, &error);
    Archive archive(data ? zip_open_from_source(data, ZIP_RDONLY, &error) : nullptr);
    if (!archive) {
        zip_source_free(data);  // still ours when the open failed
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw ZipError("cannot open zip archive " + source + ": " + reason);
    }
    zip_error_fini(&error);

    auto offsets = LocalHeaderOffsets(
        archive.get(), kept->size(),
        [&](std::uint64_t offset, std::size_t size) { return kept->substr(static_cast<std::size_t>(offset), size); },
        source);
    const std::uint64_t length = kept->size();
    return ZipReader(source, std::move(kept), std::move(archive), length, std::move(offsets));
}

ZipReader::ZipReader(std::string source, std::unique_ptr<const std::string> bytes, Archive archive,
                     std::uint64_t length, std::vector<std::uint64_t> offsets)
    : mSource(std::move(source)),
      mBytes(std::move(bytes)),
      mArchive(std::move(archive)),
      mLength(length),
      mOffsets(std::move(offsets)) {}

bool ZipReader::Next() {
    mFile.reset();
    if (mNext >= mOffsets.size()) {
        mCurrent.reset();
        mEntry = {};
        return false;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(mArchive.get(), mNext, 0, &stat) != 0)
        throw ZipError("cannot read zip archive " + mSource + ": " + zip_strerror(mArchive.get()));
    mEntry = {stat.name, stat.comp_size, stat.size};
    mCurrent = mNext++;
    // Clamped, so that progress only grows even when local headers are not in
    // directory order.
    mPosition = mNext < mOffsets.size() ? std::clamp(mOffsets[mNext], mPosition, mLength) : mLength;
    return true;
}

std::size_t ZipReader::Read(std::span<char> buffer) {
    if (!mCurrent) throw std::logic_error("ZipReader::Read without a current entry");
    if (!mFile) {
        mFile.reset(zip_fopen_index(mArchive.get(), *mCurrent, 0));
        if (!mFile)
            throw ZipError("cannot read " + mEntry.name + " in zip archive " + mSource + ": " +
                           zip_strerror(mArchive.get()));
    }
    const zip_int64_t count = zip_fread(mFile.get(), buffer.data(), buffer.size());
    if (count < 0)
        throw ZipError("cannot read " + mEntry.name + " in zip archive " + mSource + ": " +
                       zip_file_strerror(mFile.get()));
    return static_cast<std::size_t>(count);
}

}  // namespace host::platform
