#include "platform/scene/Camera.h"

#include "platform/device/Device.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"

namespace host::platform {

HOST_DESCRIBE(Camera) {
    type.Field("orthographicSize", &Camera::orthographicSize)
        .Method<&Camera::ScreenToWorldPoint>("ScreenToWorldPoint")
        .Method<&Camera::WorldToScreenPoint>("WorldToScreenPoint")
        .StaticProperty("main", &Camera::Main);
}

Camera* Camera::Main() {
    for (SceneObject* o : Engine::Current().FindObjectsWithTag("MainCamera"))
        for (Camera* camera : o->GetComponents<Camera>())
            if (camera->IsActiveAndEnabled()) return camera;
    return nullptr;
}

Vec2 Camera::ScreenSize() {
    const DeviceFacts& facts = Device::Facts();
    return {static_cast<float>(facts.screenWidth), static_cast<float>(facts.screenHeight)};
}

Vec2 Camera::HalfViewSize() const {
    const Vec2 screen = ScreenSize();
    return {orthographicSize * screen.x / screen.y, orthographicSize};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Vec2 size = ScreenSize(), half = HalfViewSize();
    const Vec3 centre = GetTransform().Position();
    return {centre.x + (screen.x / size.x * 2 - 1) * half.x, centre.y + (screen.y / size.y * 2 - 1) * half.y,
            centre.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec2 size = ScreenSize(), half = HalfViewSize();
    const Vec3 centre = GetTransform().Position();
    return {((world.x - centre.x) / half.x + 1) / 2 * size.x, ((world.y - centre.y) / half.y + 1) / 2 * size.y,
            world.z - centre.z};
}

}  // namespace host::platform
