#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/UIMesh.h"
#include "platform/ui/UIVertex.h"

namespace host::platform {

// A component that rewrites the geometry of a graphic on the same object
// each time it is built, before it is drawn. Modifiers run in component
// order; each decides for itself whether it is active. A text keeps its
// geometry between frames: enabling or disabling a modifier has it built
// again, and a modifier whose settings change calls SetVerticesDirty.
class MeshModifier : public Component {
    HOST_OBJECT(MeshModifier, Component)

public:
    // The vertex list with its triangles. By default the triangle stream is
    // handed to the overload below and what it leaves there replaces them.
    virtual void ModifyMesh(UIMesh& mesh);
    // The triangle stream alone, for modifiers that need no more.
    virtual void ModifyMesh(std::vector<UIVertex>&) {}

    // Subclasses that override these call them too.
    void OnEnable() override { SetVerticesDirty(); }
    void OnDisable() override { SetVerticesDirty(); }

protected:
    // Has the graphics on the same object build their geometry again.
    void SetVerticesDirty() const;
};

}  // namespace host::platform
