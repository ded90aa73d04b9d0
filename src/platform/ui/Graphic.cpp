#include "platform/ui/Graphic.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/MeshModifier.h"

namespace host::platform {

HOST_DESCRIBE(Graphic) {
    type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

void Graphic::ModifyMesh(std::vector<UIVertex>& vertices) const {
    for (MeshModifier* modifier : Owner().GetComponents<MeshModifier>()) modifier->ModifyMesh(vertices);
}

}  // namespace host::platform
