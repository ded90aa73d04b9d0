#pragma once

#include <filesystem>
#include <string_view>

#include "ContentTree.h"

namespace host::gamepack {

// Builds the bundles of a content folder: each file goes into the bundle that
// the host's folder table names for its path (files of folders outside the
// table are left out, with a line on standard error); "index.ab" holds the
// manifest and "assetconfig.ab" the folder table as the text asset
// "AssetConfig". Assets keep their paths as names. Kinds by extension:
// ".json" object templates, ".png" textures, everything else text; other
// pictures and sounds are refused for now, and no dependencies are listed yet.
class Bundles {
public:
    static void Write(const ContentTree& tree, std::string_view folderTable, const std::filesystem::path& output);
};

}  // namespace host::gamepack
