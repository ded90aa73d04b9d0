#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/desktop/SdlPtr.h"
#include "platform/backend/desktop/WorldRenderer.h"
#include "platform/base/Math.h"
#include "platform/ui/UIVertex.h"
#include "platform/ui/DrawOrder.h"

namespace host::platform {
class Engine;
class Font;
class Graphic;
class Image;
class RawImage;
class SceneObject;
class Text;
class Texture;
}  // namespace host::platform

namespace host::platform::desktop {

class TtfFont;

// Draws the world (WorldRenderer), then over it the UI of an engine onto an
// SDL renderer of the screen's size, in the UI's draw order
// (platform/ui/DrawOrder.h), each graphic faded by the canvas groups above
// it. Positions are the UI rectangles' world corners, which for a
// screen canvas are screen pixels with y up.
class Renderer {
public:
    // Texts without a font of their own use defaultFont; with none they are not drawn.
    Renderer(SDL_Renderer* target, std::shared_ptr<Font> defaultFont);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears to black and draws the frame; the caller presents or reads it.
    void Draw(const Engine& engine);

private:
    struct CachedTexture {
        std::weak_ptr<const Texture> source;
        std::uint64_t revision = 0;  // of the pixels uploaded
        SdlPtr<SDL_Texture> texture;
    };
    struct CachedAtlas {
        std::weak_ptr<TtfFont> font;
        std::uint64_t revision = 0;
        SdlPtr<SDL_Texture> texture;
    };

    void DrawGraphic(const Graphic& graphic, float alpha);
    void DrawImage(const Image& image, float alpha);
    // Draws an image by its material's effect; false, logged once an
    // effect, for an effect this back end does not know.
    bool DrawEffect(const Image& image, float alpha);
    // The image's colour over its rectangle but for the hole its material
    // places in it.
    void DrawHollow(const Image& image, float alpha);
    void DrawRawImage(const RawImage& image, float alpha);
    void DrawText(const Text& text, float alpha);
    // Triangles in the object's local space, with texture coordinates in the
    // texture (or in plain colour without one).
    void DrawTriangles(const SceneObject& object, const std::vector<UIVertex>& triangles, SDL_Texture* texture,
                       float alpha);
    SDL_Texture* Upload(const std::shared_ptr<const Texture>& texture);
    SDL_Texture* UploadAtlas(const std::shared_ptr<TtfFont>& font, int pixelSize);
    void DropUnused();
    SDL_FPoint ToScreen(Vec3 world) const { return {world.x, mScreenHeight - world.y}; }
    // The pixels a screen rectangle (y up) covers, in part or whole.
    SDL_Rect ToScreen(Rect screen) const;

    SDL_Renderer* mTarget;
    std::shared_ptr<Font> mDefaultFont;
    float mScreenHeight = 0;
    std::map<const Texture*, CachedTexture> mTextures;
    std::map<std::pair<const TtfFont*, int>, CachedAtlas> mAtlases;
    std::vector<UIVertex> mMesh;        // reused from draw to draw
    std::vector<SDL_Vertex> mVertices;  // likewise
    WorldRenderer mWorld;
    DrawOrder mOrder;
    std::vector<float> mAlphas;  // of the order's nodes
    std::vector<Rect> mClips;    // of the order's masking nodes
    std::set<std::string, std::less<>> mUnknownEffects;  // logged already
};

}  // namespace host::platform::desktop
