#include "platform/scene/Camera.h"

#include "platform/device/Device.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"

namespace host::platform {

HOST_DESCRIBE(Camera) { type.Field("orthographicSize", &Camera::orthographicSize); }

Camera* Camera::Main() {
    for (SceneObject* o : Engine::Current().FindObjectsWithTag("MainCamera"))
        for (Camera* camera : o->GetComponents<Camera>())
            if (camera->IsActiveAndEnabled()) return camera;
    return nullptr;
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    const auto& facts = Device::Facts();
    const Vec2 size{static_cast<float>(facts.screenWidth), static_cast<float>(facts.screenHeight)};
    const float unitsPerPixel = size.y > 0 ? 2 * orthographicSize / size.y : 0;
    const Vec2 offset = (screen - size / 2) * unitsPerPixel;
    const Vec3 at = GetTransform().Position();
    return {at.x + offset.x, at.y + offset.y, at.z};
}

}  // namespace host::platform
