#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Texture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIVertex.h"

namespace host::platform {

// A texture drawn through a rectangle of texture coordinates: fractions of
// the texture, origin at its lower-left corner, (0, 0, 1, 1) for all of it.
class RawImage : public Graphic {
    HOST_OBJECT(RawImage, Graphic)

public:
    std::shared_ptr<const Texture> texture;
    Rect uvRect{0, 0, 1, 1};

    // Sizes the rectangle to the texture's pixels that the UV rectangle shows.
    void SetNativeSize();
    // The two triangles to draw, in the object's local space, passed through
    // the mesh modifiers; none without a texture.
    void BuildMesh(std::vector<UIVertex>& out) const;
};

}  // namespace host::platform
