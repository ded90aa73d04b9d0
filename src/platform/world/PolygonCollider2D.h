#pragma once

#include <string>

#include "platform/world/Collider2D.h"

namespace host::platform {

// A simple polygon (convex or not) through its points, moved by the offset.
// Templates and scripts give the points as text, "x,y x,y x,y ..." (at
// least three).
class PolygonCollider2D : public Collider2D {
    HOST_OBJECT(PolygonCollider2D, Collider2D)

public:
    const std::vector<Vec2>& Points() const { return mPoints; }
    void SetPoints(std::vector<Vec2> points);
    std::string PointText() const;
    // Malformed text logs an error and keeps the points.
    void SetPointText(const std::string& text);

    std::vector<std::vector<Vec2>> LocalPieces() const override;

protected:
    bool ContainsLocal(Vec2 local) const override;

private:
    std::vector<Vec2> mPoints;
    std::vector<std::vector<Vec2>> mPieces;  // triangles, counter-clockwise
};

}  // namespace host::platform
