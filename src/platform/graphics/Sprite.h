#pragma once

#include <memory>
#include <string>

#include "platform/base/Math.h"
#include "platform/graphics/Texture.h"

namespace host::platform {

// A rectangle of a texture, in pixels from the texture's lower-left corner,
// with the pivot as a fraction of it and the border, in pixels, that a
// sliced image keeps unstretched.
class Sprite {
public:
    std::string name;
    Rect rect;
    Vec2 pivot{0.5f, 0.5f};
    std::shared_ptr<const Texture> texture = nullptr;
    Border border{};
};

}  // namespace host::platform
