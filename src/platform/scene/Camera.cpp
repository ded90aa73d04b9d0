#include "platform/scene/Camera.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"

namespace host::platform {

HOST_DESCRIBE(Camera) { type.Field("orthographicSize", &Camera::orthographicSize); }

Camera* Camera::Main() {
    for (SceneObject* o : Engine::Current().FindObjectsWithTag("MainCamera"))
        for (Camera* camera : o->GetComponents<Camera>())
            if (camera->IsActiveAndEnabled()) return camera;
    return nullptr;
}

}  // namespace host::platform
