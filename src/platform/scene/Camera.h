#pragma once

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace host::platform {

// An orthographic camera looking down the z axis at the 2D world.
class Camera : public Component {
    HOST_OBJECT(Camera, Component)

public:
    float orthographicSize = 5;  // half the view height in world units

    // The world point on the camera's depth at a screen position (pixels,
    // origin at the lower-left corner): the view is centred on the camera.
    Vec3 ScreenToWorldPoint(Vec2 screen) const;

    // The first enabled camera on an active object tagged "MainCamera".
    static Camera* Main();
};

}  // namespace host::platform
