#include "platform/world/CameraConfiner.h"

#include <algorithm>

#include "platform/lua/TypeBuilder.h"
#include "platform/world/Collider2D.h"

namespace host::platform {

HOST_DESCRIBE(CameraConfiner) { type.Field("boundingShape", &CameraConfiner::boundingShape); }

Vec2 CameraConfiner::Confine(Vec2 centre, Vec2 halfSize) const {
    const Collider2D* shape = boundingShape.Get();
    if (!shape) return centre;
    const Rect area = shape->Bounds();
    auto axis = [](float c, float half, float lo, float size) {
        if (2 * half >= size) return lo + size / 2;
        return std::clamp(c, lo + half, lo + size - half);
    };
    return {axis(centre.x, halfSize.x, area.x, area.width), axis(centre.y, halfSize.y, area.y, area.height)};
}

}  // namespace host::platform
