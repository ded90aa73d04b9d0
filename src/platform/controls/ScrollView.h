#pragma once

#include "platform/base/Event.h"
#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventHandlers.h"

namespace host::platform {

class UIRect;

// A content rectangle moved inside a viewport by drags and the mouse wheel.
// The content is a child of the viewport (or of the scroll view's own
// rectangle when there is no viewport) and moves by its anchored position.
// Past its bounds the content is held at the edge (Clamped) or pulled back
// like a spring over elasticity seconds (Elastic); let go while moving, it
// goes on and slows down by decelerationRate per second. Both run on the
// frame's unscaled time. Every change of the position reports the
// normalised position, (0, 0) with the content's lower-left corner at the
// viewport's and (1, 1) with its upper-right corner at the viewport's.
class ScrollView : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
    HOST_OBJECT(ScrollView, Component)

public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<UIRect> content;
    Ref<UIRect> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds the spring takes, roughly, to pull the content back
    bool inertia = true;
    float decelerationRate = 0.135f;  // the part of the speed left after a second
    float scrollSensitivity = 30;     // UI units per line of the mouse wheel
    Event<Vec2> onValueChanged;

    Vec2 Velocity() const { return mVelocity; }  // UI units per second
    void SetVelocity(Vec2 velocity) { mVelocity = velocity; }
    void StopMovement() { mVelocity = {}; }

    Vec2 NormalizedPosition() const { return {NormalizedPosition(0), NormalizedPosition(1)}; }
    void SetNormalizedPosition(Vec2 position);
    float HorizontalNormalizedPosition() const { return NormalizedPosition(0); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float VerticalNormalizedPosition() const { return NormalizedPosition(1); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    float NormalizedPosition(int axis) const;
    // Moves the content so that axis (0 horizontal, 1 vertical) reads value.
    virtual void SetNormalizedPosition(float value, int axis);

    void OnInitializePotentialDrag(PointerEventData& event) override;
    void OnBeginDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnEndDrag(PointerEventData& event) override;
    void OnScroll(PointerEventData& event) override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void LateUpdate() override;

protected:
    // Measures the viewport and the content again, for a subclass that has
    // just changed the content's size, and reports a change.
    void UpdateBounds();

private:
    struct Bounds {
        Rect view;     // in the viewport's local space
        Rect content;  // the content's box there, at least as large as the view
        friend bool operator==(const Bounds&, const Bounds&) = default;
    };
    UIRect* ViewRect() const;
    Bounds Measure() const;
    // How far the content must move to be inside its bounds after moving by delta.
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentPosition(Vec2 position);
    void NotifyIfMoved();
    // Where the content is now counts as reported: at enabling, and at the
    // start for a content given since.
    void TakePosition();

    Bounds mBounds;
    bool mDragging = false;
    Vec2 mPointerStart;  // in the viewport's local space
    Vec2 mContentStart;  // the content's anchored position at the start of the drag
    Vec2 mVelocity;
    Vec2 mLastFramePosition;  // of the content, for the velocity of a drag
    struct {
        Vec2 position;
        Bounds bounds;
    } mReported;
};

}  // namespace host::platform
