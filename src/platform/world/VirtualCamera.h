#pragma once

#include "platform/object/Object.h"
#include "platform/scene/Component.h"

namespace host::platform {

class Transform;

// The camera rig: after every object moved in the frame, it puts the main
// camera over its follow target (keeping the camera's depth), gives it the
// rig's orthographic size, and lets a CameraConfiner on the same object keep
// the view inside its shape. The rig's object moves with the camera.
class VirtualCamera : public Component {
    HOST_OBJECT(VirtualCamera, Component)

public:
    Ref<Transform> follow;
    float orthographicSize = 5;

    void LateUpdate() override;
};

}  // namespace host::platform
