#include "layers/UIPixelPerfectCamera.h"

#include <cstdio>

#include "platform/Camera.h"
#include "platform/Device.h"
#include "util/Util.h"

namespace host {

HOST_DESCRIBE(UIPixelPerfectCamera) {
    type.Field("ppuScale", &UIPixelPerfectCamera::ppuScale).Field("pixelsPerUnit", &UIPixelPerfectCamera::pixelsPerUnit);
}

void UIPixelPerfectCamera::Start() {
    const float h = static_cast<float>(platform::Device::Facts().screenHeight);
    // Single precision first, then the division by the scale in double.
    const float unscaled = 1.0f / ((2.0f / h) * static_cast<float>(pixelsPerUnit));
    const double size = static_cast<double>(unscaled) / ppuScale;
    if (platform::Camera* camera = platform::Camera::Main()) camera->orthographicSize = static_cast<float>(size);
    char text[40];
    std::snprintf(text, sizeof text, "######:%.15g", size);
    Util::Log(text);
}

}  // namespace host
