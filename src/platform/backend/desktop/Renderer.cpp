/*
 * Paints a frame from back to front: the world, then the UI graphics as triangles handed to SDL.
 * Draw works out an alpha for each UI node and sets the mask clips, and DrawGraphic picks the
 * routine for each graphic's type. Images, raw images and texts go through DrawTriangles, while
 * the hollow effect builds its own vertices. Upload and UploadAtlas keep SDL copies of textures
 * and glyph atlases from frame to frame, and the world drawing shares the first of these caches.
 */
#include "platform/backend/desktop/Renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/desktop/TtfFont.h"
#include "platform/base/Log.h"
#include "platform/graphics/Texture.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIRect.h"

namespace host::platform::desktop {
namespace {

// Covers this object's own groups only; Draw multiplies in the ancestors. Two enabled groups of
// 0.5 give 0.25, no groups give 1.
float GroupAlpha(const SceneObject& object) {
    float alpha = 1;
    for (const CanvasGroup* group : object.GetComponents<CanvasGroup>())
        if (group->Enabled()) alpha *= group->alpha;
    return alpha;
}

SDL_Color ToSdl(Color32 c) { return {c.r, c.g, c.b, c.a}; }

Color32 Faded(Color32 c, float alpha) {
    c.a = static_cast<std::uint8_t>(std::lround(static_cast<float>(c.a) * std::clamp(alpha, 0.0f, 1.0f)));
    return c;
}

}  // namespace

// The target is borrowed and never freed here, so it must outlive the drawing. The callback holds
// this, which stays valid because a Renderer cannot be copied.
Renderer::Renderer(SDL_Renderer* target, std::shared_ptr<Font> defaultFont)
    : mTarget(target),
      mDefaultFont(std::move(defaultFont)),
      mWorld(target, [this](const std::shared_ptr<const Texture>& texture) { return Upload(texture); }) {}

Renderer::~Renderer() = default;

void Renderer::Draw(const Engine& engine) {
    // Both ToScreen overloads flip y with this height, so it is set before any UI is drawn.
    mScreenHeight = Canvas::ScreenSize().y;
    SDL_SetRenderDrawBlendMode(mTarget, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(mTarget, 0, 0, 0, 255);
    SDL_RenderClear(mTarget);
    mWorld.Draw(engine);

    mOrder.Refresh(engine);
    // Each object's alpha: its canvas groups' times its parent's.
    const auto& nodes = mOrder.Nodes();
    mAlphas.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        float alpha = 1;
        // Reads the parent's finished value, so the order must list a parent before its children.
        // A node without a listed parent may still have scene ancestors, whose groups are gathered
        // by walking up.
        if (nodes[i].parent >= 0)
            alpha = mAlphas[static_cast<size_t>(nodes[i].parent)];
        else
            for (const SceneObject* o = nodes[i].object->Parent(); o; o = o->Parent()) alpha *= GroupAlpha(*o);
        mAlphas[i] = alpha * GroupAlpha(*nodes[i].object);
    }
    mOrder.MaskClips(mClips);
    int clipped = -1;     // the mask whose clip is set
    bool hidden = false;  // its clip covers no pixel (SDL reads an empty clip as none)
    for (const DrawOrder::Item& item : mOrder.Items()) {
        const float alpha = mAlphas[static_cast<size_t>(item.node)];
        if (alpha <= 0) continue;
        // The clip is touched only when the mask differs from that of the last drawn item, which
        // saves SDL calls for runs under one mask.
        if (const int mask = nodes[static_cast<size_t>(item.node)].mask; mask != clipped) {
            clipped = mask;
            const SDL_Rect area = mask < 0 ? SDL_Rect{} : ToScreen(mClips[static_cast<size_t>(mask)]);
            hidden = mask >= 0 && (area.w <= 0 || area.h <= 0);
            if (!hidden) SDL_RenderSetClipRect(mTarget, mask < 0 ? nullptr : &area);
        }
        if (!hidden) DrawGraphic(*item.graphic, alpha);
    }
    // SDL keeps the clip between calls; left set, it would cut the next frame's world.
    SDL_RenderSetClipRect(mTarget, nullptr);
    DropUnused();
}

// Rounds outwards so that partly covered pixels stay inside. With a height of 1080, x 10.5, y
// 20.25, width 100 and height 50 give left 10, top 1009, width 101 and height 51.
SDL_Rect Renderer::ToScreen(Rect screen) const {
    const int left = static_cast<int>(std::floor(screen.x)), right = static_cast<int>(std::ceil(screen.x + screen.width));
    const int top = static_cast<int>(std::floor(mScreenHeight - screen.y - screen.height));
    const int bottom = static_cast<int>(std::ceil(mScreenHeight - screen.y));
    return {left, top, right - left, bottom - top};
}

void Renderer::DrawGraphic(const Graphic& graphic, float alpha) {
    if (const auto* image = dynamic_cast<const Image*>(&graphic))
        DrawImage(*image, alpha);
    else if (const auto* raw = dynamic_cast<const RawImage*>(&graphic))
        DrawRawImage(*raw, alpha);
    else if (const auto* text = dynamic_cast<const Text*>(&graphic))
        DrawText(*text, alpha);
}

// An effect that draws replaces the mesh entirely; an unknown one falls through to the plain
// image. Without a sprite texture the mesh is drawn in its vertex colours.
void Renderer::DrawImage(const Image& image, float alpha) {
    if (image.material && DrawEffect(image, alpha)) return;
    image.BuildMesh(mMesh);
    const bool textured = image.sprite && image.sprite->texture;
    DrawTriangles(image.Owner(), mMesh, textured ? Upload(image.sprite->texture) : nullptr, alpha);
}

bool Renderer::DrawEffect(const Image& image, float alpha) {
    const std::string& effect = image.material->Effect();
    if (effect == "hollow") {
        DrawHollow(image, alpha);
        return true;
    }
    // insert reports true only for a name not yet in the set, so a frame-by-frame repeat stays out
    // of the log.
    if (mUnknownEffects.insert(effect).second)
        Log::Warning("No drawing effect \"" + effect + "\" here: " + image.Owner().Path() +
                     " and others with it are drawn plain");
    return false;
}

// Works on the upright bounds of the world corners. For an area of 1920 by 1080 at the origin,
// sizes of 0.25 and a centre of 0.5 give a hole from 480 to 1440 across and 270 to 810 up.
void Renderer::DrawHollow(const Image& image, float alpha) {
    const auto* uiRect = dynamic_cast<const UIRect*>(&image.GetTransform());
    if (!uiRect) return;
    Vec2 low{INFINITY, INFINITY}, high{-INFINITY, -INFINITY};
    for (const Vec3 corner : uiRect->WorldCorners()) {
        low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
        high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
    }
    const Rect area{low.x, low.y, high.x - low.x, high.y - low.y};
    // Fractions of the image's own rectangle, the screen for a full-screen
    // image: the layer it fills is what the mask measures, also where the
    // layers are inset on a wide screen.
    const Material& m = *image.material;
    // The sizes are half extents; a negative one counts as 0, which leaves no hole and fills the
    // whole area.
    const Vec2 half{std::max(0.0f, m.GetFloat("_sizeX")) * area.width,
                    std::max(0.0f, m.GetFloat("_sizeY")) * area.height};
    const Vec2 centre{area.x + m.GetFloat("_centerX") * area.width, area.y + m.GetFloat("_centerY") * area.height};
    // Cutting the hole to the area keeps the four bands from reaching outside it.
    const Rect hole = Intersection(area, {centre.x - half.x, centre.y - half.y, 2 * half.x, 2 * half.y});

    const SDL_Color color = ToSdl(Faded(ToColor32(image.color), alpha));
    mVertices.clear();
    // Adds a rectangle as two triangles, or nothing if it is empty, as when the hole touches an
    // edge.
    auto band = [&](float x0, float y0, float x1, float y1) {
        if (x1 <= x0 || y1 <= y0) return;
        const SDL_FPoint a = ToScreen(Vec3{x0, y1, 0}), b = ToScreen(Vec3{x1, y1, 0});
        const SDL_FPoint c = ToScreen(Vec3{x1, y0, 0}), d = ToScreen(Vec3{x0, y0, 0});
        for (const SDL_FPoint p : {a, b, c, c, d, a}) mVertices.push_back({p, color, {0, 0}});
    };
    if (hole.width <= 0 || hole.height <= 0) {
        band(area.x, area.y, area.x + area.width, area.y + area.height);
    } else {
        // The bands meet without overlapping, since a translucent colour drawn twice would show
        // darker seams.
        band(area.x, area.y, area.x + area.width, hole.y);                              // below
        band(area.x, hole.y + hole.height, area.x + area.width, area.y + area.height);  // above
        band(area.x, hole.y, hole.x, hole.y + hole.height);                             // left
        band(hole.x + hole.width, hole.y, area.x + area.width, hole.y + hole.height);   // right
    }
    if (!mVertices.empty())
        SDL_RenderGeometry(mTarget, nullptr, mVertices.data(), static_cast<int>(mVertices.size()), nullptr, 0);
}

void Renderer::DrawRawImage(const RawImage& image, float alpha) {
    // An empty mesh skips the upload. Upload dereferences its texture, so a filled mesh must come
    // with one.
    image.BuildMesh(mMesh);
    if (!mMesh.empty()) DrawTriangles(image.Owner(), mMesh, Upload(image.texture), alpha);
}

void Renderer::DrawText(const Text& text, float alpha) {
    auto ttf = std::dynamic_pointer_cast<TtfFont>(text.font ? text.font : mDefaultFont);
    if (!ttf) return;
    const Affine m = text.GetTransform().LocalToWorld();
    // Taken as a length so that rotation does not change it: 1.2 and 1.6 give 2. The mesh and the
    // atlas both use this scale, as the mesh's texture coordinates point into that atlas.
    const float pixelsPerUnit = std::hypot(m.a, m.b);
    const auto& mesh = text.Mesh(ttf, pixelsPerUnit);
    if (mesh.empty()) return;
    SDL_Texture* atlas = UploadAtlas(ttf, TextLayout::PixelSize(text.fontSize, pixelsPerUnit));
    if (atlas) DrawTriangles(text.Owner(), mesh, atlas, alpha);
}

// Refills mVertices but must leave mMesh alone, because triangles may be that very vector.
void Renderer::DrawTriangles(const SceneObject& object, const std::vector<UIVertex>& triangles, SDL_Texture* texture,
                             float alpha) {
    if (triangles.empty() || alpha <= 0) return;
    const Affine m = object.GetTransform().LocalToWorld();
    mVertices.clear();
    // Texture coordinates run down from the top in SDL.
    for (const UIVertex& v : triangles)
        mVertices.push_back({ToScreen(m.Apply(v.position)), ToSdl(Faded(v.color, alpha)), {v.uv.x, 1 - v.uv.y}});
    SDL_RenderGeometry(mTarget, texture, mVertices.data(), static_cast<int>(mVertices.size()), nullptr, 0);
}

// Returns a texture the cache owns, or null if SDL cannot create it; a later call then tries
// again. A new revision refills the same SDL texture, so the source's size must not change between
// revisions.
SDL_Texture* Renderer::Upload(const std::shared_ptr<const Texture>& texture) {
    CachedTexture& cached = mTextures[texture.get()];
    // The key is a bare address, which a new texture may reuse after the old one is freed; the
    // weak pointer tells them apart.
    const bool same = cached.texture && cached.source.lock() == texture;
    if (same && cached.revision == texture->Revision()) return cached.texture.get();
    if (!same) {
        cached.source = texture;
        cached.texture.reset(SDL_CreateTexture(mTarget, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                               texture->Width(), texture->Height()));
        if (!cached.texture) return nullptr;
        SDL_SetTextureBlendMode(cached.texture.get(), SDL_BLENDMODE_BLEND);
    }
    SDL_UpdateTexture(cached.texture.get(), nullptr, texture->Pixels().data(), texture->Width() * 4);
    cached.revision = texture->Revision();
    return cached.texture.get();
}

// Works like Upload, but with an entry for each pair of font and pixel size, as each size has its
// own atlas.
SDL_Texture* Renderer::UploadAtlas(const std::shared_ptr<TtfFont>& font, int pixelSize) {
    const auto atlas = font->AtlasOf(pixelSize);
    if (!atlas) return nullptr;  // only spaces so far
    CachedAtlas& cached = mAtlases[{font.get(), pixelSize}];
    if (cached.texture && cached.font.lock() == font && cached.revision == atlas->revision) return cached.texture.get();
    if (!cached.texture || cached.font.lock() != font) {
        cached.font = font;
        cached.texture.reset(SDL_CreateTexture(mTarget, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                               atlas->surface->w, atlas->surface->h));
        if (!cached.texture) return nullptr;
        SDL_SetTextureBlendMode(cached.texture.get(), SDL_BLENDMODE_BLEND);
    }
    // The surface's own pitch is passed because SDL may pad its rows.
    SDL_UpdateTexture(cached.texture.get(), nullptr, atlas->surface->pixels, atlas->surface->pitch);
    cached.revision = atlas->revision;
    return cached.texture.get();
}

// The caches hold only weak references, so they keep no source alive; the SDL copies go at the end
// of the first frame after the source has died.
void Renderer::DropUnused() {
    std::erase_if(mTextures, [](const auto& entry) { return entry.second.source.expired(); });
    std::erase_if(mAtlases, [](const auto& entry) { return entry.second.font.expired(); });
}

}  // namespace host::platform::desktop
