#include "Archive.h"

#include "EntrySource.h"
#include "OutputFile.h"
#include "Progress.h"
#include "util/Util.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace host::gamepack {
namespace {

// Every entry carries the same time, the earliest a zip can hold (1980-01-01
// 00:00, in the DOS fields themselves, so no time zone enters): the archive
// depends on its content only, and a rebuild without a change gives the
// same bytes and the same manifest digest.
constexpr zip_uint16_t kEntryTime = 0;
constexpr zip_uint16_t kEntryDate = (0 << 9) | (1 << 5) | 1;

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& reason) {
    throw std::runtime_error("cannot write " + path.string() + ": " + reason);
}

}  // namespace

void Archive::Write(const ContentTree& tree, const std::filesystem::path& archivePath,
                    const std::filesystem::path& mapPath, const std::string& passPhrase, bool rename) {
    // libzip writes no file at all for an archive without entries.
    if (tree.Files().empty()) Fail(archivePath, "there are no files to pack");
    int code = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code), zip_discard);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        Fail(archivePath, reason);
    }

    std::string failure;  // what a source could not read, filled in during zip_close
    std::string map;
    for (const auto& file : tree.Files()) {
        const auto name = rename ? Util::MD5(file.name) : file.name;
        const bool plain = file.name.ends_with(".txt");
        auto* source = EntrySource::Create(archive.get(), file, plain ? nullptr : &passPhrase, &failure);
        const auto index = zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(source);
            Fail(archivePath, file.name + ": " + zip_strerror(archive.get()));
        }
        // Left to choose, libzip stores what deflating would not shrink, an
        // empty file among them, with compressed size 0; the host stops
        // unpacking at such an entry. Deflate is always at least 2 bytes.
        if (zip_set_file_compression(archive.get(), index, ZIP_CM_DEFLATE, 0) != 0 ||
            zip_file_set_dostime(archive.get(), index, kEntryTime, kEntryDate, 0) != 0)
            Fail(archivePath, file.name + ": " + zip_strerror(archive.get()));
        if (!map.empty()) map += '\n';
        map += file.name + "|" + name;
    }

    Progress progress("archive");
    zip_register_progress_callback_with_state(
        archive.get(), 0.01, [](zip_t*, double fraction, void* shown) { static_cast<Progress*>(shown)->Show(fraction); },
        nullptr, &progress);
    if (zip_close(archive.get()) != 0) Fail(archivePath, failure.empty() ? zip_strerror(archive.get()) : failure);
    archive.release();  // zip_close freed it
    OutputFile::Replace(mapPath, map);
}

}  // namespace host::gamepack
