#pragma once

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace host::platform {

// Scales a screen canvas so that a reference resolution fits the screen,
// matching its width (0), its height (1) or a blend in between.
class CanvasScaler : public Component {
    HOST_OBJECT(CanvasScaler, Component)

public:
    Vec2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0;

    float ScaleFactor(Vec2 screen) const;
};

}  // namespace host::platform
