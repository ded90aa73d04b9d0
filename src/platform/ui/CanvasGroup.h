#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Tween.h"

namespace host::platform {

class SceneObject;

// Multiplies the alpha of everything drawn under its object; can take the
// graphics under it out of the pointer's hit test, and mark the controls
// under it as not interactable.
class CanvasGroup : public Component {
    HOST_OBJECT(CanvasGroup, Component)

public:
    float alpha = 1;
    bool blocksRaycasts = true;  // off: the pointer goes through to what lies behind
    bool interactable = true;    // off: the controls under it ignore the player

    // Whether no enabled group on the object or above it turns interaction off.
    static bool Interactable(const SceneObject& object);

    // Moves alpha to `to` over `duration` seconds on the engine's tweens.
    Tween& Fade(float to, double duration);
};

}  // namespace host::platform
