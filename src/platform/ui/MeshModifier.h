#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/UIVertex.h"

namespace host::platform {

// A component that rewrites the triangle stream of a graphic on the same
// object each time its geometry is built, before it is drawn. Modifiers run
// in component order; each decides for itself whether it is active.
class MeshModifier : public Component {
    HOST_OBJECT(MeshModifier, Component)

public:
    virtual void ModifyMesh(std::vector<UIVertex>& vertices) = 0;
};

}  // namespace host::platform
