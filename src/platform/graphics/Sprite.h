#pragma once

#include <memory>
#include <string>

#include "platform/base/Math.h"
#include "platform/graphics/Texture.h"

namespace host::platform {

// How far in from each edge of a sprite its corners and edges reach, in
// pixels: a sliced image keeps them at their size and stretches the rest.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    friend constexpr bool operator==(SpriteBorder, SpriteBorder) = default;
};

// A rectangle of a texture, in pixels from the texture's lower-left corner,
// with the pivot as a fraction of it.
class Sprite {
public:
    std::string name;
    Rect rect;
    Vec2 pivot{0.5f, 0.5f};
    std::shared_ptr<const Texture> texture = nullptr;
    SpriteBorder border{};
};

}  // namespace host::platform
