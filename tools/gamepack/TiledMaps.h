#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Math.h"

namespace host::gamepack {

// Imports maps of the Tiled map editor (its JSON format, ".tmj", with
// tilesets embedded or in ".tsj" files beside it) as tile-map templates:
// "maps/town.tmj" becomes the template "maps/town.prefab", and the pictures
// of its tilesets gain a sprite for each tile used (docs/gamepack.md has the
// mapping). A map that cannot be imported throws std::runtime_error naming
// the file and the reason.
class TiledMaps {
public:
    static constexpr const char* kMapExtension = ".tmj";
    static constexpr const char* kTilesetExtension = ".tsj";

    struct TileSprite {
        std::string picture;  // content name of the tileset's picture
        std::string name;     // "tile_<id>"
        platform::Rect rect;  // in the picture's pixels from its lower-left corner
    };
    struct Import {
        std::string templateName;
        std::string templateJson;
        std::vector<TileSprite> sprites;
    };
    // Read gives the bytes of a content file by name, or none when the
    // content has no such file.
    using Read = std::function<std::optional<std::string>(const std::string& name)>;

    static Import Convert(const std::string& mapName, const std::string& text, const Read& read);
    static std::string TemplateName(const std::string& mapName);
};

}  // namespace host::gamepack
