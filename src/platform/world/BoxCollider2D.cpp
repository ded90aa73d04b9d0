#include "platform/world/BoxCollider2D.h"

#include <cmath>

#include "platform/lua/TypeBuilder.h"

namespace host::platform {

HOST_DESCRIBE(BoxCollider2D) { type.Property("size", &BoxCollider2D::Size, &BoxCollider2D::SetSize); }

void BoxCollider2D::SetSize(Vec2 size) {
    mSize = {std::abs(size.x), std::abs(size.y)};
    ShapeChanged();
}

std::vector<std::vector<Vec2>> BoxCollider2D::LocalPieces() const {
    const Vec2 h = mSize / 2;
    return {{offset + Vec2{-h.x, -h.y}, offset + Vec2{h.x, -h.y}, offset + Vec2{h.x, h.y}, offset + Vec2{-h.x, h.y}}};
}

bool BoxCollider2D::ContainsLocal(Vec2 local) const {
    const Vec2 d = local - offset;
    return std::abs(d.x) <= mSize.x / 2 && std::abs(d.y) <= mSize.y / 2;
}

}  // namespace host::platform
