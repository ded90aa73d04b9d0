#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"

namespace host::platform {

// Loads the assets that a template refers to. A reference is written as the
// field's value {"asset": "ui/icons/coin.png"}; a sprite of a sheet adds its
// name: {"asset": "ui/sheet.png", "sprite": "coin"}.
class AssetResolver {
public:
    virtual ~AssetResolver() = default;
    // Null, with a log line, when the asset cannot be had.
    virtual std::shared_ptr<const Sprite> ResolveSprite(const std::string& path, const std::string& sprite) = 0;
    virtual std::shared_ptr<const Texture> ResolveTexture(const std::string& path) = 0;
};

}  // namespace host::platform
