#pragma once

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/Math.h"
#include "platform/bundle/BundleManifest.h"

namespace host::platform {

// The kinds of asset a bundle holds; the values are those stored in the file.
enum class AssetKind : std::uint8_t {
    Text = 1,
    Texture = 2,         // encoded PNG or JPEG bytes
    Sprite = 3,          // a rectangle of a texture in the same bundle
    AudioClip = 4,       // encoded sound bytes
    Material = 5,
    ObjectTemplate = 6,  // template JSON; it names other assets by asset path
    Manifest = 7,        // the build's dependency lists
    Shader = 8,          // a drawing effect of the back end with its parameters' defaults
};

// Whether assets of the kind have a payload: their bytes after the index.
constexpr bool CarriesBytes(AssetKind kind) {
    return kind == AssetKind::Text || kind == AssetKind::Texture || kind == AssetKind::AudioClip ||
           kind == AssetKind::ObjectTemplate;
}

struct TextureInfo {
    std::uint32_t width = 0, height = 0;
};

// Whether a sprite's rectangle lies inside its texture.
constexpr bool FitsInside(Rect rect, TextureInfo texture) {
    return rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
           rect.x + rect.width <= static_cast<float>(texture.width) &&
           rect.y + rect.height <= static_cast<float>(texture.height);
}

// Whether a sprite's border lies inside the sprite: no side below 0, and
// the two of each axis no wider than the sprite together.
constexpr bool FitsInside(Border border, Rect rect) {
    return border.left >= 0 && border.bottom >= 0 && border.right >= 0 && border.top >= 0 &&
           border.left + border.right <= rect.width && border.bottom + border.top <= rect.height;
}

struct SpriteInfo {
    std::string_view texture;  // the texture asset's name
    Rect rect;                 // in the texture's pixels
    Vec2 pivot;                // as a fraction of the rectangle
    Border border;             // in pixels, inside the rectangle
};

struct AudioClipInfo {
    float seconds = 0;
};

struct MaterialParameter {
    std::string_view name;
    float value = 0;
    friend bool operator==(const MaterialParameter&, const MaterialParameter&) = default;
};

struct MaterialInfo {
    std::string_view shader;
    std::vector<MaterialParameter> parameters;
};

struct ShaderInfo {
    std::string_view effect;                    // what the back end draws, e.g. "hollow"
    std::vector<MaterialParameter> parameters;  // the defaults a material's own values override
};

// One asset of an open bundle. The views point into the bundle's bytes and
// stay valid while the bundle is open.
struct BundleAsset {
    AssetKind kind = AssetKind::Text;
    std::string_view name;
    std::string_view bytes;  // text, texture, audio clip and template contents; empty for the other kinds
    std::variant<std::monostate, TextureInfo, SpriteInfo, AudioClipInfo, MaterialInfo, BundleManifest, ShaderInfo>
        details;
};

}  // namespace host::platform
