#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/Math.h"
#include "platform/object/Object.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Input.h"
#include "platform/ui/DrawOrder.h"

namespace host::platform {

class PointerEventData;
class SceneObject;

// Turns the engine's input into UI events: at the start of each frame it
// takes the pending input records, hit-tests pointers against the graphics
// that accept raycasts, front to back in draw order, and sends the handlers
// of platform/ui/EventHandlers.h their events.
//
// Every pointer gets down, up and click. Drags belong to the primary
// pointer alone: the mouse, or the finger that went down while no other
// pointer was down; the other fingers press and click but drag nothing, so
// that a second finger cannot take a scroll view or a slider from the first.
// A drag that begins on another object than the one that took the press
// ends the press there (it hears its up) and no click follows.
class EventSystem : public EngineService {
public:
    explicit EventSystem(Engine& engine);
    ~EventSystem() override;
    static EventSystem& Of(Engine& engine) { return engine.Service<EventSystem>(); }

    void Poll() override;

    // The front-most object hit at a screen position, or none.
    SceneObject* Raycast(Vec2 screenPosition) const;
    // Whether the pointer is over a UI element now (the world ignores taps there).
    bool IsPointerOverUI(int pointerId = 0) const;

    SceneObject* Selected() const { return mSelected.Get(); }
    // Sends OnDeselect to the old selection and OnSelect to the new one.
    void SetSelected(SceneObject* object);
    // Whether the selection takes keys and text: the desktop then asks for text input.
    bool TakesText() const;

    // Screen pixels a pressed pointer moves before a drag begins.
    float dragThreshold = 10;

private:
    struct Pointer {
        std::unique_ptr<PointerEventData> data;
        bool down = false;
        Ref<SceneObject> pressHit;     // the object hit at the press, until the press ends
        Ref<SceneObject> clickTarget;  // the click handler of the press, until it is no longer due
    };
    // The pointer's record, moved to a position, with the object under it there.
    Pointer& PointerAt(int id, Vec2 position);
    void Handle(const PointerInput& input);
    void Press(Pointer& pointer, int id, SceneObject* hit);
    void Move(Pointer& pointer);
    void Release(Pointer& pointer, SceneObject* hit);
    void Handle(const ScrollInput& input);
    void Handle(const KeyInput& input);
    void Handle(const TextInput& input);
    // Sends to every live component of H on the object, in component order;
    // a handler that throws is logged and ends this event.
    template <class H, class Call>
    void Send(SceneObject* object, const char* event, Call call);

    void RefreshLayout() const;
    bool Accepts(const DrawOrder::Item& item, Vec2 point) const;

    Engine& mEngine;
    std::map<int, Pointer> mPointers;
    int mPrimary = -1;  // the pointer that drives drags, while it is down
    Ref<SceneObject> mSelected;
    bool mSelecting = false;

    // The draw order with each node's place, and each item's bounds on the
    // screen, made again before a hit test when the order or a transform
    // changed since.
    mutable DrawOrder mOrder;
    mutable std::uint64_t mMoves = 0;
    mutable std::vector<Affine> mWorld;         // local to screen, of each node
    mutable std::vector<Rect> mRects;           // local, of each node
    mutable std::vector<Rect> mBounds;          // on the screen, of each item
    mutable std::vector<Rect> mClips;           // on the screen, of each masking node
    mutable std::vector<size_t> mSortingNodes;  // the nodes of the sorting canvases
};

}  // namespace host::platform
