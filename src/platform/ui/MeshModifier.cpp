#include "platform/ui/MeshModifier.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Graphic.h"

namespace host::platform {

HOST_DESCRIBE(MeshModifier) {}

void MeshModifier::ModifyMesh(UIMesh& mesh) {
    std::vector<UIVertex> stream;
    mesh.GetStream(stream);
    ModifyMesh(stream);
    mesh.Clear();
    mesh.AddTriangleStream(stream);
}

void MeshModifier::SetVerticesDirty() const {
    for (Graphic* graphic : Owner().GetComponents<Graphic>()) graphic->SetVerticesDirty();
}

}  // namespace host::platform
