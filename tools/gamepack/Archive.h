#pragma once

#include "ContentTree.h"

#include <filesystem>
#include <string>

namespace host::gamepack {

// The packaged content: an archive of every file of a tree and the name map
// the host restores the cache names with. Entries are deflated; those whose
// name does not end in ".txt" are enciphered under the content pass phrase.
// The map has one "cache-name|archive-name" line per entry, separated by line
// feeds. Failures throw std::runtime_error.
class Archive {
public:
    // rename: entries get opaque names (the MD5 text of the cache name, the
    // same in every run) that only the map turns back into cache names;
    // otherwise each keeps its cache name.
    static void Write(const ContentTree& tree, const std::filesystem::path& archivePath,
                      const std::filesystem::path& mapPath, const std::string& passPhrase, bool rename);
};

}  // namespace host::gamepack
