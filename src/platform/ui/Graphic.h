#pragma once

#include <memory>
#include <vector>

#include "platform/base/Math.h"
#include "platform/graphics/Material.h"
#include "platform/scene/Component.h"
#include "platform/ui/UIVertex.h"

namespace host::platform {

// Base of what a canvas draws inside a UI rectangle.
class Graphic : public Component {
    HOST_OBJECT(Graphic, Component)

public:
    Color color{};
    bool raycastTarget = true;
    // Draws the graphic with a back end's effect instead of plainly; none for plain.
    std::shared_ptr<Material> material;

    // Has geometry that is kept between frames built again: what it is made
    // from changed in a way it cannot see (a mesh modifier's settings).
    void SetVerticesDirty() { mVerticesDirty = true; }

protected:
    // Runs the mesh modifiers on this object, in component order, over the
    // triangle stream, taken as the quads of a text's characters or as
    // plain triangles.
    void ModifyMesh(std::vector<UIVertex>& stream, bool quads) const;

    mutable bool mVerticesDirty = true;
};

}  // namespace host::platform
