#include "platform/backend/desktop/Renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/desktop/TtfFont.h"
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

Renderer::Renderer(SDL_Renderer* target, std::shared_ptr<Font> defaultFont)
    : mTarget(target), mDefaultFont(std::move(defaultFont)) {}

Renderer::~Renderer() = default;

void Renderer::Draw(const Engine& engine) {
    mScreenHeight = Canvas::ScreenSize().y;
    SDL_SetRenderDrawBlendMode(mTarget, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(mTarget, 0, 0, 0, 255);
    SDL_RenderClear(mTarget);

    mOrder.Refresh(engine);
    // Each object's alpha: its canvas groups' times its parent's.
    const auto& nodes = mOrder.Nodes();
    mAlphas.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        float alpha = 1;
        if (nodes[i].parent >= 0)
            alpha = mAlphas[static_cast<size_t>(nodes[i].parent)];
        else
            for (const SceneObject* o = nodes[i].object->Parent(); o; o = o->Parent()) alpha *= GroupAlpha(*o);
        mAlphas[i] = alpha * GroupAlpha(*nodes[i].object);
    }
    for (const DrawOrder::Item& item : mOrder.Items()) {
        const float alpha = mAlphas[static_cast<size_t>(item.node)];
        if (alpha > 0) DrawGraphic(*item.graphic, alpha);
    }
    DropUnused();
}

void Renderer::DrawGraphic(const Graphic& graphic, float alpha) {
    if (const auto* image = dynamic_cast<const Image*>(&graphic))
        DrawImage(*image, alpha);
    else if (const auto* raw = dynamic_cast<const RawImage*>(&graphic))
        DrawRawImage(*raw, alpha);
    else if (const auto* text = dynamic_cast<const Text*>(&graphic))
        DrawText(*text, alpha);
}

void Renderer::DrawImage(const Image& image, float alpha) {
    const auto* uiRect = dynamic_cast<const UIRect*>(&image.GetTransform());
    if (!uiRect) return;
    Rect rect = uiRect->GetRect();
    rect.width *= image.FillAmount();
    SDL_Texture* texture = nullptr;
    Rect uv{0, 0, 1, 1};
    if (image.sprite && image.sprite->texture) {
        const Texture& source = *image.sprite->texture;
        texture = Upload(image.sprite->texture);
        const Rect& r = image.sprite->rect;
        const auto w = static_cast<float>(source.Width()), h = static_cast<float>(source.Height());
        uv = {r.x / w, r.y / h, r.width / w * image.FillAmount(), r.height / h};
    }
    DrawQuad(image.Owner(), rect, texture, uv, image.color, alpha);
}

void Renderer::DrawRawImage(const RawImage& image, float alpha) {
    const auto* uiRect = dynamic_cast<const UIRect*>(&image.GetTransform());
    if (!uiRect || !image.texture) return;
    DrawQuad(image.Owner(), uiRect->GetRect(), Upload(image.texture), image.uvRect, image.color, alpha);
}

void Renderer::DrawQuad(const SceneObject& object, Rect rect, SDL_Texture* texture, Rect uv, Color color,
                        float alpha) {
    if (rect.width <= 0 || rect.height <= 0) return;
    const Affine m = object.GetTransform().LocalToWorld();
    const SDL_Color c = ToSdl(Faded(ToColor32(color), alpha));
    if (c.a == 0) return;
    // Texture coordinates run down from the top in SDL.
    const float u0 = uv.x, u1 = uv.x + uv.width, v0 = 1 - (uv.y + uv.height), v1 = 1 - uv.y;
    const SDL_Vertex corners[4] = {
        {ToScreen(m.Apply({rect.x, rect.y + rect.height, 0})), c, {u0, v0}},               // top-left
        {ToScreen(m.Apply({rect.x + rect.width, rect.y + rect.height, 0})), c, {u1, v0}},  // top-right
        {ToScreen(m.Apply({rect.x + rect.width, rect.y, 0})), c, {u1, v1}},                // bottom-right
        {ToScreen(m.Apply({rect.x, rect.y, 0})), c, {u0, v1}},                             // bottom-left
    };
    static constexpr int kIndices[6] = {0, 1, 2, 2, 3, 0};
    SDL_RenderGeometry(mTarget, texture, corners, 4, kIndices, 6);
}

void Renderer::DrawText(const Text& text, float alpha) {
    auto ttf = std::dynamic_pointer_cast<TtfFont>(text.font ? text.font : mDefaultFont);
    if (!ttf) return;
    const Affine m = text.GetTransform().LocalToWorld();
    const float pixelsPerUnit = std::hypot(m.a, m.b);
    const auto vertices = text.BuildMesh(*ttf, pixelsPerUnit);
    if (vertices.empty()) return;
    SDL_Texture* atlas = UploadAtlas(ttf, TextLayout::PixelSize(text.fontSize, pixelsPerUnit));
    if (!atlas) return;
    mVertices.clear();
    for (const UIVertex& v : vertices)
        mVertices.push_back({ToScreen(m.Apply(v.position)), ToSdl(Faded(v.color, alpha)), {v.uv.x, 1 - v.uv.y}});
    SDL_RenderGeometry(mTarget, atlas, mVertices.data(), static_cast<int>(mVertices.size()), nullptr, 0);
}

SDL_Texture* Renderer::Upload(const std::shared_ptr<const Texture>& texture) {
    CachedTexture& cached = mTextures[texture.get()];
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
    SDL_UpdateTexture(cached.texture.get(), nullptr, atlas->surface->pixels, atlas->surface->pitch);
    cached.revision = atlas->revision;
    return cached.texture.get();
}

void Renderer::DropUnused() {
    std::erase_if(mTextures, [](const auto& entry) { return entry.second.source.expired(); });
    std::erase_if(mAtlases, [](const auto& entry) { return entry.second.font.expired(); });
}

}  // namespace host::platform::desktop
