#include "platform/ui/CanvasGroup.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"

namespace host::platform {

HOST_DESCRIBE(CanvasGroup) { type.Field("alpha", &CanvasGroup::alpha); }

Tween& CanvasGroup::Fade(float to, double duration) {
    return GetEngine().Tweens().To(
        *this, [this] { return alpha; }, [this](float a) { alpha = a; }, to, duration);
}

}  // namespace host::platform
