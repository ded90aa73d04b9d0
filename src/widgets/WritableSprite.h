#pragma once

#include <memory>

#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"

namespace host {

// A private copy of a sprite's texture for a component to write pixels
// into, and a new sprite over the copy with the source's rectangle and
// pivot for its image to show. The source stays as it was, so the copy can
// be made again to start over.
struct WritableSprite {
    std::shared_ptr<platform::Texture> texture;
    std::shared_ptr<const platform::Sprite> sprite;

    // None when the source has no texture.
    static WritableSprite CopyOf(const platform::Sprite& source);
};

}  // namespace host
