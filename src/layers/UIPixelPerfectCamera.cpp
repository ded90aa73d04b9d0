#include "layers/UIPixelPerfectCamera.h"

#include <cstdio>

#include "core/HostLog.h"
#include "platform/device/Device.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Camera.h"

namespace host {

HOST_DESCRIBE(UIPixelPerfectCamera) {
    type.Field("ppuScale", &UIPixelPerfectCamera::ppuScale).Field("pixelsPerUnit", &UIPixelPerfectCamera::pixelsPerUnit);
}

void UIPixelPerfectCamera::Start() {
    const double h = platform::Device::Facts().screenHeight;
    // A single-precision size, then the division by the scale in double. The
    // size is rounded once: rounding every step would make 1920 pixels give
    // 29.999998 rather than 30.
    const float unscaled = static_cast<float>(1.0 / ((2.0 / h) * pixelsPerUnit));
    const double size = static_cast<double>(unscaled) / ppuScale;
    if (platform::Camera* camera = platform::Camera::Main()) camera->orthographicSize = static_cast<float>(size);
    char text[40];
    std::snprintf(text, sizeof text, "######:%.15g", size);
    LogInfo(text);
}

}  // namespace host
