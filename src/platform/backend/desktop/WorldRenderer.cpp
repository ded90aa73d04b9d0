#include "platform/backend/desktop/WorldRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/device/Device.h"
#include "platform/graphics/Texture.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UIVertex.h"
#include "platform/world/SpriteRenderer.h"
#include "platform/world/TileMap.h"

namespace host::platform::desktop {
namespace {

SDL_Color ToSdl(Color c) {
    const Color32 c32 = ToColor32(c);
    return {c32.r, c32.g, c32.b, c32.a};
}

// The sprite's rectangle of its texture in SDL's texture coordinates.
Rect UvOf(const Sprite& sprite) {
    const auto w = static_cast<float>(sprite.texture->Width()), h = static_cast<float>(sprite.texture->Height());
    const Rect& r = sprite.rect;
    return {r.x / w, 1 - (r.y + r.height) / h, r.width / w, r.height / h};
}

}  // namespace

void WorldRenderer::Draw(const Engine& engine) {
    mCamera = Camera::Main();
    if (!mCamera) return;
    const auto& facts = Device::Facts();
    mScreen = {static_cast<float>(facts.screenWidth), static_cast<float>(facts.screenHeight)};
    mItems.clear();
    auto collect = [&](auto& self, const SceneObject& o) -> void {
        if (!o.ActiveInHierarchy()) return;
        for (auto& component : o.Components()) {
            const auto* renderer = dynamic_cast<const Renderer*>(component.get());
            if (renderer && renderer->IsActiveAndEnabled() &&
                (dynamic_cast<const SpriteRenderer*>(renderer) || dynamic_cast<const TileMap*>(renderer)))
                mItems.push_back({o.GetTransform().Position().z, renderer->sortingOrder, renderer});
        }
        for (auto& child : o.Children()) self(self, *child);
    };
    for (auto& root : engine.Roots()) collect(collect, *root);
    std::stable_sort(mItems.begin(), mItems.end(),
                     [](const Item& a, const Item& b) { return a.z != b.z ? a.z > b.z : a.order < b.order; });
    for (const Item& item : mItems) {
        if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(item.renderer))
            DrawSprite(*sprite);
        else
            DrawTiles(static_cast<const TileMap&>(*item.renderer));
    }
}

// On whole pixels: neighbouring tiles then share their edges exactly, with
// no seam between them.
SDL_FPoint WorldRenderer::ToScreen(Vec3 world) const {
    const Vec3 screen = mCamera->WorldToScreenPoint(world);
    return {std::round(screen.x), std::round(mScreen.y - screen.y)};
}

void WorldRenderer::AddQuad(const Affine& m, Rect rect, Rect uv, SDL_Color color) {
    const float u0 = uv.x, u1 = uv.x + uv.width, v0 = uv.y, v1 = uv.y + uv.height;
    const int first = static_cast<int>(mVertices.size());
    mVertices.push_back({ToScreen(m.Apply({rect.x, rect.y + rect.height, 0})), color, {u0, v0}});
    mVertices.push_back({ToScreen(m.Apply({rect.x + rect.width, rect.y + rect.height, 0})), color, {u1, v0}});
    mVertices.push_back({ToScreen(m.Apply({rect.x + rect.width, rect.y, 0})), color, {u1, v1}});
    mVertices.push_back({ToScreen(m.Apply({rect.x, rect.y, 0})), color, {u0, v1}});
    for (int i : {0, 1, 2, 2, 3, 0}) mIndices.push_back(first + i);
}

void WorldRenderer::Flush(SDL_Texture* texture) {
    if (!mIndices.empty() && texture)
        SDL_RenderGeometry(mTarget, texture, mVertices.data(), static_cast<int>(mVertices.size()), mIndices.data(),
                           static_cast<int>(mIndices.size()));
    mVertices.clear();
    mIndices.clear();
}

void WorldRenderer::DrawSprite(const SpriteRenderer& renderer) {
    const auto& sprite = renderer.sprite;
    if (!sprite || !sprite->texture || renderer.color.a <= 0) return;
    Rect uv = UvOf(*sprite);
    if (renderer.flipX) uv = {uv.x + uv.width, uv.y, -uv.width, uv.height};
    if (renderer.flipY) uv = {uv.x, uv.y + uv.height, uv.width, -uv.height};
    AddQuad(renderer.GetTransform().LocalToWorld(), renderer.LocalBounds(), uv, ToSdl(renderer.color));
    Flush(mUpload(sprite->texture));
}

void WorldRenderer::DrawTiles(const TileMap& map) {
    if (map.color.a <= 0 || map.cellSize.x <= 0 || map.cellSize.y <= 0) return;
    const Affine m = map.GetTransform().LocalToWorld();
    // Only the cells under the view: its corners in the map's space.
    const Affine toLocal = m.Inverse();
    Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (Vec2 corner : {Vec2{0, 0}, Vec2{mScreen.x, 0}, Vec2{0, mScreen.y}, mScreen}) {
        const Vec3 local = toLocal.Apply(mCamera->ScreenToWorldPoint({corner.x, corner.y, 0}));
        lo = {std::min(lo.x, local.x), std::min(lo.y, local.y)};
        hi = {std::max(hi.x, local.x), std::max(hi.y, local.y)};
    }
    const CellBounds bounds = map.GetCellBounds();
    const int x0 = std::max(bounds.x, static_cast<int>(std::floor(lo.x / map.cellSize.x)));
    const int y0 = std::max(bounds.y, static_cast<int>(std::floor(lo.y / map.cellSize.y)));
    const int x1 = std::min(bounds.x + bounds.sizeX - 1, static_cast<int>(std::floor(hi.x / map.cellSize.x)));
    const int y1 = std::min(bounds.y + bounds.sizeY - 1, static_cast<int>(std::floor(hi.y / map.cellSize.y)));
    const SDL_Color color = ToSdl(map.color);
    // One batch a texture: tiles of one sheet go in one call.
    std::shared_ptr<const Texture> batch;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const auto tile = map.GetTile(x, y);
            if (!tile || !tile->texture) continue;
            if (tile->texture != batch) {
                if (batch) Flush(mUpload(batch));
                batch = tile->texture;
            }
            const Vec3 at = map.CellToLocal(x, y);
            AddQuad(m, {at.x, at.y, map.cellSize.x, map.cellSize.y}, UvOf(*tile), color);
        }
    if (batch) Flush(mUpload(batch));
}

}  // namespace host::platform::desktop
