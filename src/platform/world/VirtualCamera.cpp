/*
 * Moves the main camera late in the frame: it sets the size, picks a centre, lets a confiner
 * adjust that centre using the camera's half view size, and then writes the result to both the
 * camera and the rig.
 */
#include "platform/world/VirtualCamera.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/world/CameraConfiner.h"

namespace host::platform {

HOST_DESCRIBE(VirtualCamera) {
    type.Field("follow", &VirtualCamera::follow).Field("orthographicSize", &VirtualCamera::orthographicSize);
}

void VirtualCamera::LateUpdate() {
    Camera* camera = Camera::Main();
    if (!camera) return;
    camera->orthographicSize = orthographicSize;
    Transform& view = camera->GetTransform();
    Vec3 position = view.Position();
    const Transform* target = follow.Get();
    // With no target, or one that is gone, the rig's own position is the centre.
    Vec2 centre = target ? target->Position().xy() : GetTransform().Position().xy();
    // A confiner replaced in this frame is still there until the frame ends.
    for (const CameraConfiner* confiner : Owner().GetComponents<CameraConfiner>()) {
        if (!confiner->Enabled() || confiner->IsDestroyQueued()) continue;
        centre = confiner->Confine(centre, camera->HalfViewSize());
        // The first usable confiner decides; others are ignored.
        break;
    }
    position = {centre.x, centre.y, position.z};
    view.SetPosition(position);
    // The rig keeps its own depth. When it sits on the camera's object, the position has already
    // been set.
    if (&view != &GetTransform()) GetTransform().SetPosition({centre.x, centre.y, GetTransform().Position().z});
}

}  // namespace host::platform
