#pragma once

#include "platform/base/Math.h"
#include "platform/object/Object.h"
#include "platform/object/TypeInfo.h"

namespace host::platform {

class Camera;
class SceneObject;

// What the event system knows about one pointer from its press to its
// release; every pointer event hands it to the handlers, and scripts read it.
// Positions are screen pixels, origin at the lower-left corner, y up.
class PointerEventData : public Object {
    HOST_OBJECT(PointerEventData, Object)

public:
    int pointerId = 0;  // the mouse is 0, the first finger 1, ...
    int button = 0;     // 0 left, 1 right, 2 middle
    Vec2 position;
    Vec2 pressPosition;
    Vec2 delta;        // since the previous event of this pointer
    Vec2 scrollDelta;  // of a scroll event, in lines
    bool dragging = false;
    // Cleared by a handler of the potential drag (a scroll view, a slider)
    // that follows the pointer from the first pixel.
    bool useDragThreshold = true;
    Ref<SceneObject> pointerEnter;  // the object hit, under the pointer now
    Ref<SceneObject> pointerPress;  // the object that took the press
    Ref<SceneObject> pointerDrag;   // the object that takes the drag
    // The camera of the canvas that was hit; none for a screen overlay,
    // whose world space is screen pixels.
    Ref<Camera> enterEventCamera;
};

}  // namespace host::platform
