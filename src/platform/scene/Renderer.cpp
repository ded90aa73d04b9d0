#include "platform/scene/Renderer.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"

namespace host::platform {

HOST_DESCRIBE(Renderer) { type.Field("sortingOrder", &Renderer::sortingOrder); }

std::vector<Renderer*> Renderer::InTree(const SceneObject& root) {
    std::vector<Renderer*> found = root.GetComponents<Renderer>();
    for (auto& child : root.Children()) {
        auto below = InTree(*child);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

}  // namespace host::platform
