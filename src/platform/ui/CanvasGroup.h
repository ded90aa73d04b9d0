#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Tween.h"

namespace host::platform {

// Multiplies the alpha of everything drawn under its object.
class CanvasGroup : public Component {
    HOST_OBJECT(CanvasGroup, Component)

public:
    float alpha = 1;

    // Moves alpha to `to` over `duration` seconds on the engine's tweens.
    Tween& Fade(float to, double duration);
};

}  // namespace host::platform
