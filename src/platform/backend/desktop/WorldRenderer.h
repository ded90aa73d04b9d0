#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/backend/desktop/SdlPtr.h"
#include "platform/base/Math.h"

namespace host::platform {
class Camera;
class Engine;
class Renderer;
class SpriteRenderer;
class Texture;
class TileMap;
}  // namespace host::platform

namespace host::platform::desktop {

// Draws the world under the UI through the main camera's view: every active
// sprite renderer and tile map, the farthest (highest world z) first and,
// at equal depth, by sorting order, then in hierarchy order. Without a main
// camera nothing is drawn.
class WorldRenderer {
public:
    // Upload gives the SDL texture of a picture, or null.
    using Upload = std::function<SDL_Texture*(const std::shared_ptr<const Texture>&)>;

    WorldRenderer(SDL_Renderer* target, Upload upload) : mTarget(target), mUpload(std::move(upload)) {}

    void Draw(const Engine& engine);

private:
    struct Item {
        float z;
        int order;
        const Renderer* renderer;
    };

    void DrawSprite(const SpriteRenderer& sprite);
    void DrawTiles(const TileMap& map);
    // Adds the quad of a local rectangle under m to the batch, with its
    // texture rectangle in SDL's coordinates (v down).
    void AddQuad(const Affine& m, Rect rect, Rect uv, SDL_Color color);
    void Flush(SDL_Texture* texture);
    SDL_FPoint ToScreen(Vec3 world) const;

    SDL_Renderer* mTarget;
    Upload mUpload;
    const Camera* mCamera = nullptr;
    Vec2 mScreen;
    std::vector<Item> mItems;  // reused from frame to frame
    std::vector<SDL_Vertex> mVertices;
    std::vector<int> mIndices;
};

}  // namespace host::platform::desktop
