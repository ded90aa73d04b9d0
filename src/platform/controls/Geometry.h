#pragma once

#include <optional>

#include "platform/base/Math.h"

namespace host::platform {

class PointerEventData;
class UIRect;

// One coordinate of a vector by axis: 0 is x (horizontal), 1 is y (vertical).
inline float& Along(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
inline float Along(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

// The pointer's position in the local space of a rectangle, seen through the
// camera it entered the UI by; none when the rectangle is squashed flat.
std::optional<Vec2> PointerIn(const UIRect& rect, const PointerEventData& event);

}  // namespace host::platform
