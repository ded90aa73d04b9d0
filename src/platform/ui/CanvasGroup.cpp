#include "platform/ui/CanvasGroup.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace host::platform {

HOST_DESCRIBE(CanvasGroup) {
    type.Field("alpha", &CanvasGroup::alpha)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("interactable", &CanvasGroup::interactable);
}

bool CanvasGroup::Interactable(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent())
        for (const CanvasGroup* group : o->GetComponents<CanvasGroup>())
            if (group->Enabled() && !group->interactable) return false;
    return true;
}

Tween& CanvasGroup::Fade(float to, double duration) {
    return GetEngine().Tweens().To(
        *this, [this] { return alpha; }, [this](float a) { alpha = a; }, to, duration);
}

}  // namespace host::platform
