#pragma once

#include <cmath>

namespace host::platform {

struct Vec2 {
    float x = 0, y = 0;

    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
    friend constexpr bool operator==(Vec2, Vec2) = default;
    static constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec2 xy() const { return {x, y}; }
    friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr bool operator==(Vec3, Vec3) = default;
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend constexpr bool operator==(Color, Color) = default;
};

// An axis-aligned rectangle: position of its lower-left corner and its size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    // The part both cover; empty (no width or height) when they do not meet.
    friend constexpr Rect Intersection(Rect a, Rect b) {
        const float x0 = a.x > b.x ? a.x : b.x, y0 = a.y > b.y ? a.y : b.y;
        const float x1 = a.x + a.width < b.x + b.width ? a.x + a.width : b.x + b.width;
        const float y1 = a.y + a.height < b.y + b.height ? a.y + a.height : b.y + b.height;
        return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
    }
    friend constexpr bool operator==(Rect, Rect) = default;
};

// How far in from each edge of a rectangle something reaches, such as the
// corners and edges of a sprite that a sliced image keeps at their size.
struct Border {
    float left = 0, bottom = 0, right = 0, top = 0;
    friend constexpr bool operator==(Border, Border) = default;
};

// Whole-pixel margins inside a rectangle's edges, such as padding.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    friend constexpr bool operator==(RectOffset, RectOffset) = default;
    // Both sides of an axis together.
    constexpr float Horizontal() const { return static_cast<float>(left) + static_cast<float>(right); }
    constexpr float Vertical() const { return static_cast<float>(top) + static_cast<float>(bottom); }
};

constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// The whole part of a float as an int, saturating: values past the int's
// range give its ends, and no number gives the lowest, so that coordinates
// from scripts far outside any grid or picture stay outside without
// overflowing.
constexpr int SaturatingInt(float v) {
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    if (!(v > -kLimit)) return -2147483647 - 1;
    if (!(v < kLimit)) return 2147483647;
    return static_cast<int>(v);
}
constexpr Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t) { return {Lerp(a.x, b.x, t.x), Lerp(a.y, b.y, t.y)}; }

}  // namespace host::platform

namespace host::platform {

// A 2D affine map with an independent depth axis: the transforms of a 2D
// engine rotate only about z.
//   x' = a x + c y + tx,  y' = b x + d y + ty,  z' = sz z + tz
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, sz = 1, tz = 0;

    static Affine TRS(Vec3 t, float degrees, Vec3 s) {
        const float r = degrees * 3.14159265358979323846f / 180.0f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y, s.z, t.z};
    }
    constexpr Vec3 Apply(Vec3 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, sz * p.z + tz};
    }
    // (this * o) applies o first.
    constexpr Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b,        b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d,        a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty,
                sz * o.sz,                sz * o.tz + tz};
    }
    Affine Inverse() const {
        const float det = a * d - b * c;
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty), 1 / sz, -tz / sz};
    }
    friend constexpr bool operator==(const Affine&, const Affine&) = default;
};

}  // namespace host::platform
