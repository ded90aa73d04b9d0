#pragma once

#include <optional>

#include "platform/base/Math.h"
#include "platform/ui/UIRect.h"

namespace host::platform {

class PointerEventData;

// One coordinate of a vector by axis: 0 is x (horizontal), 1 is y (vertical).
inline float& Along(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
inline float Along(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
// Sets one coordinate of a rectangle's layout value, keeping the other.
inline void SetAlong(LayoutVec2& v, int axis, float value) {
    Vec2 changed = v;
    Along(changed, axis) = value;
    v = changed;
}

// The pointer's position in the local space of a rectangle, seen through the
// camera it entered the UI by; none when the rectangle is squashed flat.
std::optional<Vec2> PointerIn(const UIRect& rect, const PointerEventData& event);

}  // namespace host::platform
