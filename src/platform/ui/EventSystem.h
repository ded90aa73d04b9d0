#pragma once

#include "platform/base/Math.h"
#include "platform/object/Object.h"
#include "platform/scene/Engine.h"

namespace host::platform {

class SceneObject;

// Turns the engine's input into UI events: at the start of each frame it
// takes the pending input records, hit-tests pointers against the graphics
// that accept raycasts, front to back in draw order, and sends the handlers
// of platform/ui/EventHandlers.h their events.
class EventSystem : public EngineService {
public:
    static EventSystem& Of(Engine& engine) { return engine.Service<EventSystem>(); }

    // The front-most object hit at a screen position, or none.
    SceneObject* Raycast(Vec2 screenPosition) const;
    // Whether the pointer is over a UI element now (the world ignores taps there).
    bool IsPointerOverUI(int pointerId = 0) const;

    SceneObject* Selected() const { return mSelected.Get(); }
    // Sends OnDeselect to the old selection and OnSelect to the new one.
    void SetSelected(SceneObject* object);

    // Screen pixels a pressed pointer moves before a drag begins.
    float dragThreshold = 10;

private:
    Ref<SceneObject> mSelected;
};

}  // namespace host::platform
