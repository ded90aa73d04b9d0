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
// ".prefab" object templates, ".mat" materials, ".png", ".jpg" and ".jpeg"
// textures with their sprites (one covering the picture, or those of a
// ".sprites.json" side file), ".wav", ".ogg" and ".mp3" audio clips, Tiled
// maps (".tmj", with ".tsj" tilesets) as tile-map templates, everything else
// text. The asset references in templates and materials
// make the manifest's dependencies (docs/gamepack.md has the formats).
class Bundles {
public:
    static void Write(const ContentTree& tree, std::string_view folderTable, const std::filesystem::path& output);
};

}  // namespace host::gamepack
