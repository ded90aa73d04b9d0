#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/lua/TypeBuilder.h"
#include "platform/templates/AssetField.h"
#include "platform/ui/UIRect.h"

namespace host::platform {

HOST_DESCRIBE(Image) {
    type.Field("imageType", &Image::imageType)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Property("fillAmount", &Image::FillAmount, &Image::SetFillAmount)
        .Method<&Image::SetNativeSize>("SetNativeSize");
}
static const AssetField::Registrar kImageSprite(Image::StaticType(), "sprite", &Image::sprite);

namespace {

// Places in the rectangle and the texture coordinates drawn there: uv maps
// the rectangle `area` linearly onto `uvArea`.
struct Mapping {
    Rect area, uvArea;
    Vec2 Uv(Vec2 p) const {
        return {uvArea.x + (p.x - area.x) / area.width * uvArea.width,
                uvArea.y + (p.y - area.y) / area.height * uvArea.height};
    }
};

class MeshWriter {
public:
    MeshWriter(std::vector<UIVertex>& out, Color32 color) : mOut(out), mColor(color) {}

    void Triangle(Vec2 a, Vec2 b, Vec2 c, const Mapping& map) {
        for (Vec2 p : {a, b, c}) mOut.push_back({{p.x, p.y, 0}, mColor, map.Uv(p)});
    }
    // A quad of the rectangle as two triangles: top-left, top-right,
    // bottom-right and bottom-right, bottom-left, top-left.
    void Quad(Rect r, const Mapping& map) {
        if (r.width <= 0 || r.height <= 0) return;
        const Vec2 tl{r.x, r.y + r.height}, tr = r.max(), br{r.x + r.width, r.y}, bl = r.min();
        Triangle(tl, tr, br, map);
        Triangle(br, bl, tl, map);
    }

private:
    std::vector<UIVertex>& mOut;
    Color32 mColor;
};

// The sprite's rectangle in its texture's coordinates; all of it without one.
Rect SpriteUv(const Sprite* sprite) {
    if (!sprite || !sprite->texture) return {0, 0, 1, 1};
    const auto w = static_cast<float>(sprite->texture->Width()), h = static_cast<float>(sprite->texture->Height());
    const Rect& r = sprite->rect;
    return {r.x / w, r.y / h, r.width / w, r.height / h};
}

// The largest rectangle of the sprite's proportions inside r, keeping the
// point at the pivot where it is.
Rect FitAspect(Rect r, Vec2 pivot, const Sprite& sprite) {
    if (sprite.rect.width <= 0 || sprite.rect.height <= 0 || r.width <= 0 || r.height <= 0) return r;
    const float aspect = sprite.rect.width / sprite.rect.height;
    Vec2 size = r.size();
    if (size.x / size.y > aspect)
        size.x = size.y * aspect;
    else
        size.y = size.x / aspect;
    return {r.x + (r.width - size.x) * pivot.x, r.y + (r.height - size.y) * pivot.y, size.x, size.y};
}

// Nine quads: the border's corners keep their size, its edges stretch along
// them, the middle both ways. A rectangle narrower than the two borders
// shrinks them alike.
void Sliced(MeshWriter& mesh, Rect r, Rect uv, const Sprite& sprite) {
    const Border& b = sprite.border;
    const float sx = std::min(1.0f, b.left + b.right > 0 ? r.width / (b.left + b.right) : 1.0f);
    const float sy = std::min(1.0f, b.bottom + b.top > 0 ? r.height / (b.bottom + b.top) : 1.0f);
    const float xs[4] = {r.x, r.x + b.left * sx, r.x + r.width - b.right * sx, r.x + r.width};
    const float ys[4] = {r.y, r.y + b.bottom * sy, r.y + r.height - b.top * sy, r.y + r.height};
    const float pw = uv.width / sprite.rect.width, ph = uv.height / sprite.rect.height;  // uv of a pixel
    const float us[4] = {uv.x, uv.x + b.left * pw, uv.x + uv.width - b.right * pw, uv.x + uv.width};
    const float vs[4] = {uv.y, uv.y + b.bottom * ph, uv.y + uv.height - b.top * ph, uv.y + uv.height};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const Rect piece{xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]};
            mesh.Quad(piece, {piece, {us[column], vs[row], us[column + 1] - us[column], vs[row + 1] - vs[row]}});
        }
}

// Where the ray from apex (inside r or on its edge) at angle a leaves r.
Vec2 Exit(Rect r, Vec2 apex, double a) {
    const double dx = std::cos(a), dy = std::sin(a);
    constexpr double kTiny = 1e-9;
    double t = INFINITY;
    if (dx > kTiny) t = std::min(t, (r.x + r.width - apex.x) / dx);
    if (dx < -kTiny) t = std::min(t, (r.x - apex.x) / dx);
    if (dy > kTiny) t = std::min(t, (r.y + r.height - apex.y) / dy);
    if (dy < -kTiny) t = std::min(t, (r.y - apex.y) / dy);
    return {static_cast<float>(apex.x + dx * t), static_cast<float>(apex.y + dy * t)};
}

// The part of r a hand turning about apex sweeps, from the angle `start` by
// `sweep` (radians, negative clockwise), as a fan of triangles about the
// apex through the corners it passes.
void Wedge(MeshWriter& mesh, const Mapping& map, Vec2 apex, double start, double sweep) {
    constexpr double kTurn = 2 * std::numbers::pi, kTiny = 1e-6;
    const Rect r = map.area;
    const double direction = sweep < 0 ? -1 : 1, length = std::abs(sweep);
    struct Point {
        double along;  // angle from the start, in the sweep's direction
        Vec2 at;
    };
    std::vector<Point> points{{0, Exit(r, apex, start)}};
    for (Vec2 corner : {r.min(), Vec2{r.x + r.width, r.y}, r.max(), Vec2{r.x, r.y + r.height}}) {
        if (std::abs(corner.x - apex.x) < kTiny && std::abs(corner.y - apex.y) < kTiny) continue;
        const double angle = std::atan2(corner.y - apex.y, corner.x - apex.x);
        const double along = std::fmod(std::fmod((angle - start) * direction, kTurn) + kTurn, kTurn);
        if (along > kTiny && along < length - kTiny) points.push_back({along, corner});
    }
    std::sort(points.begin() + 1, points.end(), [](const Point& a, const Point& b) { return a.along < b.along; });
    points.push_back({length, Exit(r, apex, start + sweep)});
    for (size_t i = 0; i + 1 < points.size(); ++i) mesh.Triangle(apex, points[i].at, points[i + 1].at, map);
}

void Filled(MeshWriter& mesh, Rect r, Rect uv, const Image& image) {
    const float amount = image.FillAmount();
    if (amount <= 0 || r.width <= 0 || r.height <= 0) return;
    const int origin = std::clamp(image.fillOrigin, 0, 3);
    const Mapping whole{r, uv};
    if (image.fillMethod == FillMethod::Horizontal) {
        const float w = r.width * amount;
        mesh.Quad({origin == 1 ? r.x + r.width - w : r.x, r.y, w, r.height}, whole);
        return;
    }
    if (image.fillMethod == FillMethod::Vertical) {
        const float h = r.height * amount;
        mesh.Quad({r.x, origin == 1 ? r.y + r.height - h : r.y, r.width, h}, whole);
        return;
    }
    // The radial fills: the hand's apex, and the angle and span it turns
    // through counter-clockwise; clockwise it starts at the span's end.
    constexpr double kDegree = std::numbers::pi / 180;
    const Vec2 corners[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
    const Vec2 c = r.center();
    const Vec2 edges[4] = {{c.x, r.y}, {r.x, c.y}, {c.x, r.y + r.height}, {r.x + r.width, c.y}};
    const double begins[4] = {0, 270, 180, 90};  // of the corner or edge origins, in that order
    Vec2 apex;
    double begin, span;
    if (image.fillMethod == FillMethod::Radial90) {
        apex = corners[origin], begin = begins[origin], span = 90;
    } else if (image.fillMethod == FillMethod::Radial180) {
        apex = edges[origin], begin = begins[origin], span = 180;
    } else {
        const double towards[4] = {270, 0, 90, 180};  // bottom, right, top, left
        apex = c, begin = towards[origin], span = 360;
    }
    const double sweep = span * amount;
    if (image.fillClockwise)
        Wedge(mesh, whole, apex, (begin + span) * kDegree, -sweep * kDegree);
    else
        Wedge(mesh, whole, apex, begin * kDegree, sweep * kDegree);
}

}  // namespace

void Image::SetFillAmount(float amount) { mFillAmount = std::clamp(amount, 0.0f, 1.0f); }

void Image::SetNativeSize() {
    auto* rect = dynamic_cast<UIRect*>(&GetTransform());
    if (!rect || !sprite) return;
    rect->sizeDelta = sprite->rect.size();
}

void Image::BuildMesh(std::vector<UIVertex>& out) const {
    out.clear();
    const auto* uiRect = dynamic_cast<const UIRect*>(&GetTransform());
    if (!uiRect) return;
    Rect rect = uiRect->GetRect();
    const Rect uv = SpriteUv(sprite.get());
    MeshWriter mesh(out, ToColor32(color));
    if (preserveAspect && sprite && imageType != ImageType::Sliced) rect = FitAspect(rect, uiRect->pivot, *sprite);
    if (imageType == ImageType::Sliced && sprite && !(sprite->border == Border{}) && sprite->rect.width > 0 &&
        sprite->rect.height > 0)
        Sliced(mesh, rect, uv, *sprite);
    else if (imageType == ImageType::Filled)
        Filled(mesh, rect, uv, *this);
    else
        mesh.Quad(rect, {rect, uv});
    ModifyMesh(out, false);
}

}  // namespace host::platform
