#include "platform/ui/MeshModifier.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Graphic.h"

namespace host::platform {

HOST_DESCRIBE(MeshModifier) {}

void MeshModifier::SetVerticesDirty() const {
    for (Graphic* graphic : Owner().GetComponents<Graphic>()) graphic->SetVerticesDirty();
}

}  // namespace host::platform
