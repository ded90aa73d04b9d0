#include "platform/ui/Graphic.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/MeshModifier.h"

namespace host::platform {

HOST_DESCRIBE(Graphic) {
    type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

void Graphic::ModifyMesh(std::vector<UIVertex>& stream, bool quads) const {
    const auto modifiers = Owner().GetComponents<MeshModifier>();
    if (modifiers.empty()) return;
    UIMesh mesh;
    if (quads)
        mesh.AddQuadStream(stream);
    else
        mesh.AddTriangleStream(stream);
    for (MeshModifier* modifier : modifiers) modifier->ModifyMesh(mesh);
    mesh.GetStream(stream);
}

}  // namespace host::platform
