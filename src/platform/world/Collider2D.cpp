#include "platform/world/Collider2D.h"

#include <algorithm>
#include <limits>

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"
#include "platform/world/Physics2D.h"

namespace host::platform {

HOST_DESCRIBE(Collider2D) {
    type.Field("isTrigger", &Collider2D::isTrigger)
        .Field("offset", &Collider2D::offset)
        .Method<&Collider2D::OverlapPoint>("OverlapPoint");
}

bool Collider2D::OverlapPoint(Vec2 world) const {
    const Vec3 local = GetTransform().InverseTransformPoint({world.x, world.y, 0});
    return ContainsLocal(local.xy());
}

Rect Collider2D::Bounds() const {
    const Affine m = GetTransform().LocalToWorld();
    Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 hi{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    bool any = false;
    for (const auto& piece : LocalPieces())
        for (Vec2 p : piece) {
            const Vec3 w = m.Apply({p.x, p.y, 0});
            lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
            hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
            any = true;
        }
    if (!any) return {m.tx, m.ty, 0, 0};
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void Collider2D::OnEnable() { Physics2D::Of(GetEngine()).Add(*this); }

void Collider2D::OnDisable() { Physics2D::Of(GetEngine()).Remove(*this); }

}  // namespace host::platform
