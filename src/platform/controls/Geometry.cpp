/*
 * Converts an event's screen position to a rectangle's local space, giving none when either
 * coordinate comes out infinite or not a number.
 */
#include "platform/controls/Geometry.h"

#include <cmath>

#include "platform/scene/Camera.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UIRect.h"

namespace host::platform {

std::optional<Vec2> PointerIn(const UIRect& rect, const PointerEventData& event) {
    const Vec2 local = ScreenPointToLocalPoint(rect, event.position, event.enterEventCamera.Get());
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return std::nullopt;
    return local;
}

}  // namespace host::platform
