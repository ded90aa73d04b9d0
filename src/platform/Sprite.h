#pragma once

#include <string>

#include "platform/Math.h"

namespace host::platform {

// A rectangle of a texture, in pixels, with the pivot as a fraction of it.
class Sprite {
public:
    std::string name;
    Rect rect;
    Vec2 pivot{0.5f, 0.5f};
};

}  // namespace host::platform
