#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "platform/io/ZipReader.h"

namespace host {

// Unpacks the packaged archive into the download cache.
class Zip {
public:
    // Writes every entry of stream below unZipDirecotyPath (which ends with a
    // separator; names are appended to it), in archive order: "\" in names
    // reads as "/"; a name in map is written under its mapped name; names
    // beginning with the other word size's "lua32" or "lua64" are skipped;
    // ".txt" entries are written as they are and all others deciphered with
    // the content pass phrase. An entry of compressed size 0 ends the
    // unpacking. A name that would leave the directory is refused with an
    // error line. After each folder entry and each written file, action gets
    // the share of the archive read so far. Each file is written beside its
    // target under a temporary name and renamed over it when complete.
    // buffSize is the smallest copy buffer; a larger one is used for speed.
    // Archive, cipher and file errors throw.
    static void UnZipDirectory(platform::ZipReader& stream, const std::string& unZipDirecotyPath,
                               const std::map<std::string, std::string>& map,
                               const std::function<void(float)>& action, std::size_t buffSize);
};

}  // namespace host
