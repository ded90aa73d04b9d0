#include "support/ZipMaker.h"

#include <zip.h>

#include <cstdio>
#include <stdexcept>

namespace host::test {

std::string ZipMaker::Make(const std::vector<Item>& items, const std::string& comment) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) throw std::runtime_error(zip_error_strerror(&error));
    zip_source_keep(buffer);  // read back after zip_close
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error(zip_error_strerror(&error));

    for (const auto& item : items) {
        zip_source_t* data = zip_source_buffer(archive, item.bytes.data(), item.bytes.size(), 0);
        const zip_int64_t index = data ? zip_file_add(archive, item.name.c_str(), data, 0) : -1;
        if (index < 0 ||
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                     item.method == Method::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0)
            throw std::runtime_error("cannot add " + item.name + ": " + zip_strerror(archive));
    }
    if (!comment.empty() &&
        zip_set_archive_comment(archive, comment.data(), static_cast<zip_uint16_t>(comment.size())) != 0)
        throw std::runtime_error(std::string("cannot set the comment: ") + zip_strerror(archive));
    if (zip_close(archive) != 0) throw std::runtime_error(std::string("cannot write: ") + zip_strerror(archive));

    std::string bytes;
    if (zip_source_open(buffer) != 0 || zip_source_seek(buffer, 0, SEEK_END) != 0)
        throw std::runtime_error("cannot read the archive back");
    bytes.resize(static_cast<std::size_t>(zip_source_tell(buffer)));
    if (zip_source_seek(buffer, 0, SEEK_SET) != 0 ||
        zip_source_read(buffer, bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size()))
        throw std::runtime_error("cannot read the archive back");
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

}  // namespace host::test
