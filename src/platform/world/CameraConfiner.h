#pragma once

#include "platform/base/Math.h"
#include "platform/object/Object.h"
#include "platform/scene/Component.h"

namespace host::platform {

class Collider2D;

// Keeps the view of the camera rig on the same object inside a 2D shape:
// the view's rectangle stays within the rectangle around the shape, and a
// view wider or taller than the shape is centred on it on that axis.
class CameraConfiner : public Component {
    HOST_OBJECT(CameraConfiner, Component)

public:
    Ref<Collider2D> boundingShape;

    // The view centre nearest to `centre` that keeps a view of that half
    // size inside the shape; `centre` itself without a shape.
    Vec2 Confine(Vec2 centre, Vec2 halfSize) const;
};

}  // namespace host::platform
