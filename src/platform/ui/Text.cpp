#include "platform/ui/Text.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/MeshModifier.h"
#include "platform/ui/TextLayout.h"

namespace host::platform {

HOST_DESCRIBE(Text) {
    type.Field("text", &Text::text).Field("fontSize", &Text::fontSize).Field("alignment", &Text::alignment);
}

std::vector<UIVertex> Text::BuildMesh(Font& resolvedFont, float pixelsPerUnit) const {
    auto vertices = TextLayout::Build(*this, resolvedFont, pixelsPerUnit);
    for (MeshModifier* modifier : Owner().GetComponents<MeshModifier>()) modifier->ModifyMesh(vertices);
    return vertices;
}

}  // namespace host::platform
