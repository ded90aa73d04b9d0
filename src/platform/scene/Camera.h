#pragma once

#include "platform/scene/Component.h"

namespace host::platform {

// An orthographic camera looking down the z axis at the 2D world.
class Camera : public Component {
    HOST_OBJECT(Camera, Component)

public:
    float orthographicSize = 5;  // half the view height in world units

    // The first enabled camera on an active object tagged "MainCamera".
    static Camera* Main();
};

}  // namespace host::platform
