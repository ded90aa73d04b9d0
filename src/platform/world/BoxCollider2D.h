#pragma once

#include "platform/world/Collider2D.h"

namespace host::platform {

// A rectangle of the given size, centred on the offset.
class BoxCollider2D : public Collider2D {
    HOST_OBJECT(BoxCollider2D, Collider2D)

public:
    Vec2 Size() const { return mSize; }
    void SetSize(Vec2 size);

    std::vector<std::vector<Vec2>> LocalPieces() const override;

protected:
    bool ContainsLocal(Vec2 local) const override;

private:
    Vec2 mSize{1, 1};
};

}  // namespace host::platform
