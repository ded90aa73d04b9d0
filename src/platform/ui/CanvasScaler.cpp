#include "platform/ui/CanvasScaler.h"

#include "platform/lua/TypeBuilder.h"

#include <cmath>

namespace host::platform {

HOST_DESCRIBE(CanvasScaler) {
    type.Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

float CanvasScaler::ScaleFactor(Vec2 screen) const {
    // Blend in log space, so that a screen twice as wide and half as high as
    // the reference scales by 1 at a match of 0.5.
    const float logWidth = std::log2(screen.x / referenceResolution.x);
    const float logHeight = std::log2(screen.y / referenceResolution.y);
    return std::exp2(Lerp(logWidth, logHeight, matchWidthOrHeight));
}

}  // namespace host::platform
