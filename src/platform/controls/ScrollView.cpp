/*
 * Moves a content rectangle under a view by dragging, wheel, inertia and normalized positions.
 * Measure expresses both rectangles in the view's local space, and CalculateOffset turns them into
 * the correction that brings the content back within its bounds. Drag and wheel events set
 * positions through SetContentPosition, while LateUpdate adds gliding and spring-back and derives
 * the velocity that a drag leaves behind. NotifyIfMoved compares the position and bounds with the
 * last ones reported, so the several paths that lead to it do not report one state twice.
 */
#include "platform/controls/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/controls/Geometry.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/templates/ObjectField.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UIRect.h"

namespace host::platform {

HOST_DESCRIBE(ScrollView) {
    type.Field("content", &ScrollView::content)
        .Field("viewport", &ScrollView::viewport)
        .Field("horizontal", &ScrollView::horizontal)
        .Field("vertical", &ScrollView::vertical)
        .Field("movementType", &ScrollView::movementType)
        .Field("elasticity", &ScrollView::elasticity)
        .Field("inertia", &ScrollView::inertia)
        .Field("decelerationRate", &ScrollView::decelerationRate)
        .Field("scrollSensitivity", &ScrollView::scrollSensitivity)
        .Property("velocity", &ScrollView::Velocity, &ScrollView::SetVelocity)
        .Property("normalizedPosition", static_cast<Vec2 (ScrollView::*)() const>(&ScrollView::NormalizedPosition),
                  static_cast<void (ScrollView::*)(Vec2)>(&ScrollView::SetNormalizedPosition))
        .Property("horizontalNormalizedPosition", &ScrollView::HorizontalNormalizedPosition,
                  &ScrollView::SetHorizontalNormalizedPosition)
        .Property("verticalNormalizedPosition", &ScrollView::VerticalNormalizedPosition,
                  &ScrollView::SetVerticalNormalizedPosition)
        .Method<&ScrollView::StopMovement>("StopMovement");
}
// Registered during static initialisation under the names used in the type description.
static const ObjectField::Registrar kScrollContent(ScrollView::StaticType(), "content", &ScrollView::content);
static const ObjectField::Registrar kScrollViewport(ScrollView::StaticType(), "viewport", &ScrollView::viewport);

namespace {

// How far the content goes when dragged `overStretch` past its bounds: less
// and less the further it is pulled, never more than the view's size.
float RubberDelta(float overStretch, float viewSize) {
    // A view without size has no scale to resist by, and dividing by it would fail. In a view of
    // 100, a pull of 100 moves the content about 35.5.
    if (viewSize <= 0) return overStretch;
    return (1 - 1 / (std::abs(overStretch) * 0.55f / viewSize + 1)) * viewSize * (overStretch < 0 ? -1.0f : 1.0f);
}

// A critically damped spring from current towards target that takes about
// smoothTime; velocity carries over from frame to frame.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The lower bound keeps a smoothTime of 0 from dividing by zero; the spring then arrives
    // almost at once.
    const float omega = 2 / std::max(0.0001f, smoothTime);
    const float x = omega * dt;
    // Approximates exp(-x) by a fraction that stays stable for long frames.
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    const float result = target + (change + temp) * decay;
    if ((target > current) == (result > target)) {  // went past it
        velocity = 0;
        return target;
    }
    return result;
}

}  // namespace

// Without a viewport the scroll view's own rectangle is the view; null when its transform is not a
// UIRect.
UIRect* ScrollView::ViewRect() const { return viewport ? viewport.Get() : dynamic_cast<UIRect*>(&GetTransform()); }

ScrollView::Bounds ScrollView::Measure() const {
    Bounds bounds;
    const UIRect* view = ViewRect();
    if (!view) return bounds;
    bounds.view = view->GetRect();
    const UIRect* box = content.Get();
    const Affine toWorld = view->LocalToWorld();
    // A view squashed flat has a determinant of 0 and no inverse. The bounds then hold the view
    // but an unset content, as they do when there is no content.
    if (!box || toWorld.a * toWorld.d - toWorld.b * toWorld.c == 0) return bounds;
    const Affine toView = toWorld.Inverse();
    Vec2 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    // Going through world corners takes in the content's scale and rotation: the result is the
    // upright box around it in view space.
    for (Vec3 corner : box->WorldCorners()) {
        const Vec2 p = toView.Apply(corner).xy();
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    // Content smaller than the view counts as large as the view, grown
    // around its pivot.
    Vec2 size = max - min;
    for (int axis : {0, 1}) {
        // A content 60 high in a view of 100 has an excess of 40. With pivot y 1 the minimum drops
        // by all 40, so the top edge stays put; with 0.5 each side gains 20.
        const float excess = Along(bounds.view.size(), axis) - Along(size, axis);
        if (excess > 0) {
            Along(min, axis) -= excess * Along(box->pivot, axis);
            Along(size, axis) = Along(bounds.view.size(), axis);
        }
    }
    bounds.content = {min.x, min.y, size.x, size.y};
    return bounds;
}

void ScrollView::UpdateBounds() {
    mBounds = Measure();
    NotifyIfMoved();
}

// Gives the shift still needed after the content has moved by delta; zero means that it is within
// bounds or may move freely. For a view from 0 to 100 and a content from -150 to 100, a delta of
// -20 brings the top to 80, and the offset is 20. An axis that does not scroll gets no correction.
Vec2 ScrollView::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    const Vec2 min = mBounds.content.min() + delta, max = mBounds.content.max() + delta;
    const Vec2 viewMin = mBounds.view.min(), viewMax = mBounds.view.max();
    if (horizontal) {
        if (min.x > viewMin.x)
            offset.x = viewMin.x - min.x;
        else if (max.x < viewMax.x)
            offset.x = viewMax.x - max.x;
    }
    // The top edge first: a list reads from the top.
    if (vertical) {
        if (max.y < viewMax.y)
            offset.y = viewMax.y - max.y;
        else if (min.y > viewMin.y)
            offset.y = viewMin.y - min.y;
    }
    return offset;
}

float ScrollView::NormalizedPosition(int axis) const {
    // 0 puts the minimum edges together and 1 the maximum ones, so vertically 1 is the top. A view
    // from 0 to 100 over a content from -50 to 200 hides 150 and is 50 past the start, giving a
    // third. With nothing hidden, only 0 or 1 comes back.
    const Bounds b = Measure();
    const float hidden = Along(b.content.size(), axis) - Along(b.view.size(), axis);
    const float past = Along(b.view.min(), axis) - Along(b.content.min(), axis);
    if (hidden <= 0) return past > 0 ? 1.0f : 0.0f;
    return past / hidden;
}

// The axes are set one after the other, so a change of both can be reported twice.
void ScrollView::SetNormalizedPosition(Vec2 position) {
    SetNormalizedPosition(position.x, 0);
    SetNormalizedPosition(position.y, 1);
}

void ScrollView::SetNormalizedPosition(float value, int axis) {
    UIRect* box = content.Get();
    if (!box) return;
    mBounds = Measure();
    const float hidden = Along(mBounds.content.size(), axis) - Along(mBounds.view.size(), axis);
    // The reverse of NormalizedPosition: with 150 hidden and the view starting at 0, a value of
    // 0.5 puts the content's minimum at -75. Values outside 0 to 1 are not cut, and the horizontal
    // and vertical switches are not consulted.
    const float targetMin = Along(mBounds.view.min(), axis) - value * hidden;
    const float move = targetMin - Along(mBounds.content.min(), axis);
    if (std::abs(move) <= 0.01f) return;
    SetAlong(box->anchoredPosition, axis, Along(box->anchoredPosition, axis) + move);
    // Otherwise a glide in progress would carry the content away from the position just set.
    Along(mVelocity, axis) = 0;
    UpdateBounds();
}

void ScrollView::SetContentPosition(Vec2 position) {
    UIRect* box = content.Get();
    if (!box) return;
    // An axis that does not scroll keeps its present coordinate, whatever the caller worked out.
    if (!horizontal) position.x = box->anchoredPosition.x;
    if (!vertical) position.y = box->anchoredPosition.y;
    if (position == box->anchoredPosition) return;
    box->anchoredPosition = position;
    UpdateBounds();
}

void ScrollView::NotifyIfMoved() {
    const UIRect* box = content.Get();
    if (!box || (box->anchoredPosition == mReported.position && mBounds == mReported.bounds)) return;
    // Recorded before the call, so that a listener that moves the content is compared with this
    // state and not the one before.
    mReported = {box->anchoredPosition, mBounds};
    onValueChanged.Invoke(NormalizedPosition());
}

void ScrollView::OnInitializePotentialDrag(PointerEventData& event) {
    // Pressing on a gliding content stops it, even if no drag follows.
    if (event.button == 0) mVelocity = {};
}

void ScrollView::OnBeginDrag(PointerEventData& event) {
    const UIRect* view = ViewRect();
    if (event.button != 0 || !IsActiveAndEnabled() || !content || !view) return;
    const auto start = PointerIn(*view, event);
    if (!start) return;
    mBounds = Measure();
    // Pointer and content are remembered together, as OnDrag works out each position from this
    // pair.
    mPointerStart = *start;
    mContentStart = content->anchoredPosition;
    mDragging = true;
}

void ScrollView::OnDrag(PointerEventData& event) {
    const UIRect* view = ViewRect();
    if (!mDragging || event.button != 0 || !IsActiveAndEnabled() || !content || !view) return;
    const auto at = PointerIn(*view, event);
    if (!at) return;
    mBounds = Measure();
    // Measured from the start of the drag rather than the last event, so the resistance does not
    // build up and moving the pointer back undoes the stretch.
    Vec2 position = mContentStart + (*at - mPointerStart);
    const Vec2 offset = CalculateOffset(position - content->anchoredPosition);
    position = position + offset;
    // The full correction has put the content at its bound; this gives back the part that the
    // rubber band allows. A pull 100 too far in a view of 100 has offset -100 and ends about 35.5
    // past the bound. Clamped movement keeps the full correction.
    if (movementType == MovementType::Elastic)
        for (int axis : {0, 1})
            if (Along(offset, axis) != 0)
                Along(position, axis) -= RubberDelta(Along(offset, axis), Along(mBounds.view.size(), axis));
    SetContentPosition(position);
}

void ScrollView::OnEndDrag(PointerEventData& event) {
    // The velocity stays, for LateUpdate to glide on with.
    if (event.button == 0) mDragging = false;
}

void ScrollView::OnScroll(PointerEventData& event) {
    if (!IsActiveAndEnabled() || !content) return;
    mBounds = Measure();
    Vec2 delta = event.scrollDelta;
    // A list that scrolls one way takes either wheel for it.
    if (vertical && !horizontal) delta = {0, std::abs(delta.x) > std::abs(delta.y) ? delta.x : delta.y};
    if (horizontal && !vertical) delta = {std::abs(delta.y) > std::abs(delta.x) ? delta.y : delta.x, 0};
    // The wheel turned up shows what is above: the content goes down.
    Vec2 position = content->anchoredPosition + Vec2{delta.x, -delta.y} * scrollSensitivity;
    // Elastic content may overshoot here; LateUpdate springs it back.
    if (movementType == MovementType::Clamped)
        position = position + CalculateOffset(position - content->anchoredPosition);
    SetContentPosition(position);
}

void ScrollView::OnEnable() { TakePosition(); }

void ScrollView::Start() { TakePosition(); }

void ScrollView::TakePosition() {
    mBounds = Measure();
    if (!content) return;
    // The present state counts as already reported, so enabling alone raises no event. The last
    // frame's position is reset too, or a move made while disabled would look like drag speed.
    mReported = {content->anchoredPosition, mBounds};
    mLastFramePosition = content->anchoredPosition;
}

void ScrollView::OnDisable() {
    mDragging = false;
    mVelocity = {};
}

void ScrollView::LateUpdate() {
    UIRect* box = content.Get();
    if (!box) return;
    const auto dt = static_cast<float>(GetEngine().Time().unscaledDeltaTime);
    // Measured again each frame, since the content or view may have changed size without any
    // scrolling.
    mBounds = Measure();
    const Vec2 offset = CalculateOffset({});
    if (!mDragging && dt > 0 && (offset != Vec2{} || mVelocity != Vec2{})) {
        Vec2 position = box->anchoredPosition;
        for (int axis : {0, 1}) {
            float& speed = Along(mVelocity, axis);
            float& at = Along(position, axis);
            if (movementType == MovementType::Elastic && Along(offset, axis) != 0) {
                // The spring's target is the place where the content would be back at its bound.
                at = SmoothDamp(at, at + Along(offset, axis), speed, elasticity, dt);
                if (std::abs(speed) < 1) speed = 0;
            } else if (inertia) {
                // Raising the rate to the frame's time makes the slowdown independent of frame
                // rate: a rate of 0.25 halves the speed in half a second. It would never quite
                // reach 0, so speeds below 1 are cut off.
                speed *= std::pow(decelerationRate, dt);
                if (std::abs(speed) < 1) speed = 0;
                at += speed * dt;
            } else {
                speed = 0;
            }
        }
        // The glide may have run past the bound within this frame.
        if (movementType == MovementType::Clamped)
            position = position + CalculateOffset(position - box->anchoredPosition);
        SetContentPosition(position);
    }
    if (mDragging && inertia && dt > 0) {
        const Vec2 dragVelocity = (box->anchoredPosition - mLastFramePosition) / dt;
        // The velocity moves a tenth-of-a-second share towards the drag's speed, 20% for a frame
        // of 0.02 s, so that one uneven frame does not decide the glide after release. The cap
        // keeps long frames from overshooting.
        const float follow = std::min(1.0f, dt * 10);
        mVelocity = Lerp(mVelocity, dragVelocity, Vec2{follow, follow});
    }
    mLastFramePosition = box->anchoredPosition;
    // Catches moves and size changes made from outside; what SetContentPosition has already
    // reported is not reported again.
    NotifyIfMoved();
}

}  // namespace host::platform
