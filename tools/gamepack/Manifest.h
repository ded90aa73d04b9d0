#pragma once

#include "ContentTree.h"

#include <string>

namespace host::gamepack {

// The version manifest of a content folder: one "name|md5|size" line per
// file, each ended by a line feed, in the tree's order. The manifests
// themselves ("version.txt", "xversion.txt" at the top of the folder) are
// not listed. Unreadable files throw std::runtime_error.
class Manifest {
public:
    static std::string Text(const ContentTree& tree);
};

}  // namespace host::gamepack
