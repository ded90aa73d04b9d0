#include "platform/ui/EventSystem.h"

#include <vector>

#include "platform/scene/SceneObject.h"
#include "platform/ui/EventHandlers.h"

namespace host::platform {
namespace {

// The handlers as they are now: a handler may add or remove components.
std::vector<Ref<Component>> SelectHandlers(SceneObject& object) {
    std::vector<Ref<Component>> found;
    for (auto& c : object.Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<ISelectHandler*>(c.get())) found.emplace_back(c.get());
    return found;
}

}  // namespace

void EventSystem::SetSelected(SceneObject* object) {
    SceneObject* old = mSelected.Get();
    if (object == old) return;
    mSelected = object;
    if (old)
        for (auto& c : SelectHandlers(*old))
            if (c) dynamic_cast<ISelectHandler*>(c.Get())->OnDeselect();
    // A handler of the deselection may have selected something else.
    if (object && mSelected.Get() == object)
        for (auto& c : SelectHandlers(*object))
            if (c) dynamic_cast<ISelectHandler*>(c.Get())->OnSelect();
}

}  // namespace host::platform
