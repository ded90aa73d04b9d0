/*
 * Lets scripts set a scroll view's position along one axis, turning down bad arguments with a
 * warning and leaving the view as it was.
 */
#include "widgets/UIScrollRect.h"

#include <cmath>
#include <string>

#include "core/HostLog.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"

namespace host {

HOST_DESCRIBE(UIScrollRect) { type.Method<&UIScrollRect::SetPosition>("SetPosition"); }

void UIScrollRect::SetPosition(float value, int axis) {
    // Finite values outside 0 to 1 are not clamped here: 1.5 is passed on as it is.
    if ((axis != 0 && axis != 1) || !std::isfinite(value)) {
        LogWarning("UIScrollRect on " + Owner().Path() + ": no position " + std::to_string(value) + " on axis " +
                   std::to_string(axis));
        return;
    }
    SetNormalizedPosition(value, axis);
    UpdateBounds();
}

}  // namespace host
