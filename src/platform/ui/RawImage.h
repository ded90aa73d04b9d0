#pragma once

#include <memory>

#include "platform/graphics/Texture.h"
#include "platform/ui/Graphic.h"

namespace host::platform {

// A texture drawn through a rectangle of texture coordinates: fractions of
// the texture, origin at its lower-left corner, (0, 0, 1, 1) for all of it.
class RawImage : public Graphic {
    HOST_OBJECT(RawImage, Graphic)

public:
    std::shared_ptr<const Texture> texture;
    Rect uvRect{0, 0, 1, 1};
};

}  // namespace host::platform
