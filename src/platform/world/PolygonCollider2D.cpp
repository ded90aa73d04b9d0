/*
 * Keeps a polygon both as its outline and as triangles, because physics fixtures must be convex
 * while a point can be tested against the outline itself. Text is parsed into points and handed to
 * SetPoints, which stores them, cuts them once by ear clipping and signals the changed shape. The
 * offset is applied on reading, to the pieces or to the tested point, so it can change without
 * cutting again.
 */
#include "platform/world/PolygonCollider2D.h"

#include <charconv>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"

namespace host::platform {
namespace {

// Twice the signed area of the triangle, positive when counter-clockwise: (0,0), (1,0), (0,1)
// gives 1 * 1 - 0 * 0 = 1.
float Cross(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Expects a counter-clockwise triangle; points on an edge count as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Ear clipping: the polygon as counter-clockwise triangles, leaving out
// those too thin to have an inside.
std::vector<std::vector<Vec2>> Triangulate(std::vector<Vec2> ring) {
    float area = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
        area += a.x * b.y - b.x * a.y;
    }
    // The corner tests below assume counter-clockwise order. (0,0), (0,1), (1,1), (1,0) sums to -2
    // and is reversed.
    if (area < 0) std::reverse(ring.begin(), ring.end());
    std::vector<std::vector<Vec2>> triangles;
    while (ring.size() > 3) {
        bool clipped = false;
        for (size_t i = 0; i < ring.size() && !clipped; ++i) {
            const Vec2 a = ring[(i + ring.size() - 1) % ring.size()], b = ring[i], c = ring[(i + 1) % ring.size()];
            if (Cross(a, b, c) < 0) continue;  // a reflex corner
            bool ear = true;
            // Points are compared by value, so a duplicate of a corner does not block its ear.
            for (const Vec2& p : ring)
                if (!(p == a || p == b || p == c) && InTriangle(p, a, b, c)) ear = false;
            if (!ear) continue;
            // A corner on a straight line passes the reflex test with 0; it is removed from the
            // ring but yields no triangle.
            if (Cross(a, b, c) > 1e-6f) triangles.push_back({a, b, c});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (!clipped) break;  // not a simple polygon: keep what was found
    }
    if (ring.size() == 3 && Cross(ring[0], ring[1], ring[2]) > 1e-6f) triangles.push_back(ring);
    return triangles;
}

}  // namespace

HOST_DESCRIBE(PolygonCollider2D) {
    type.Property("points", &PolygonCollider2D::PointText, &PolygonCollider2D::SetPointText);
}

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
    mPoints = std::move(points);
    mPieces = mPoints.size() >= 3 ? Triangulate(mPoints) : std::vector<std::vector<Vec2>>{};
    ShapeChanged();
}

std::string PolygonCollider2D::PointText() const {
    std::string text;
    for (Vec2 p : mPoints) {
        char buffer[64];
        // %g keeps six significant digits, so 0.1234567 is written as 0.123457 and reading the
        // text back may round.
        std::snprintf(buffer, sizeof buffer, "%s%g,%g", text.empty() ? "" : " ", static_cast<double>(p.x),
                      static_cast<double>(p.y));
        text += buffer;
    }
    return text;
}

void PolygonCollider2D::SetPointText(const std::string& text) {
    std::vector<Vec2> points;
    const char* p = text.data();
    const char* end = p + text.size();
    auto number = [&](float& value) {
        while (p < end && (*p == ' ' || *p == ',' || *p == '\n' || *p == '\t')) ++p;
        const auto [next, error] = std::from_chars(p, end, value);
        // from_chars also accepts "inf" and "nan", which the finite check turns away.
        if (error != std::errc() || !std::isfinite(value)) return false;
        p = next;
        return true;
    };
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\t')) ++p;
        if (p == end) break;
        Vec2 point;
        // The comma must follow x directly, but blanks may come after it: "1, 2" is read, "1 ,2"
        // and "1 2" are refused.
        if (!number(point.x) || p == end || *p != ',' || !number(point.y)) {
            Log::Error("PolygonCollider2D on " + Owner().Path() + ": the points must read \"x,y x,y x,y ...\", not \"" +
                       text + "\"");
            return;
        }
        points.push_back(point);
    }
    if (points.size() < 3) {
        Log::Error("PolygonCollider2D on " + Owner().Path() + ": a polygon needs at least three points");
        return;
    }
    SetPoints(std::move(points));
}

std::vector<std::vector<Vec2>> PolygonCollider2D::LocalPieces() const {
    auto pieces = mPieces;
    for (auto& piece : pieces)
        for (Vec2& p : piece) p = p + offset;
    return pieces;
}

// Even-odd crossings of a ray to the right.
bool PolygonCollider2D::ContainsLocal(Vec2 local) const {
    const Vec2 q = local - offset;
    bool inside = false;
    // With no points j wraps around, but the loop does not run.
    for (size_t i = 0, j = mPoints.size() - 1; i < mPoints.size(); j = i++) {
        const Vec2 a = mPoints[i], b = mPoints[j];
        // The first test counts a shared corner for one side only and skips level edges, so the
        // division is never by zero. For the square (0,0) to (2,2) and q = (1,1), only the edge at
        // x = 2 toggles: inside.
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

}  // namespace host::platform
