#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/UIVertex.h"

namespace host::platform {

// A component that rewrites the triangle stream of a graphic on the same
// object each time its geometry is built, before it is drawn. Modifiers run
// in component order; each decides for itself whether it is active. A text
// keeps its geometry between frames: enabling or disabling a modifier has it
// built again, and a modifier whose settings change calls SetVerticesDirty.
class MeshModifier : public Component {
    HOST_OBJECT(MeshModifier, Component)

public:
    virtual void ModifyMesh(std::vector<UIVertex>& vertices) = 0;

    // Subclasses that override these call them too.
    void OnEnable() override { SetVerticesDirty(); }
    void OnDisable() override { SetVerticesDirty(); }

protected:
    // Has the graphics on the same object build their geometry again.
    void SetVerticesDirty() const;
};

}  // namespace host::platform
