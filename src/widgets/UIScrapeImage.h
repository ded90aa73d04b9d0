#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/base/Math.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/object/Object.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Image.h"

namespace host {

// A scratch card: while the pointer is held on its image, the image is
// rubbed away under a round brush, in a private copy of its texture. Once
// `percent` of the counted area (the texture inside `padding`) is cleared,
// onFinish is told and the card stops until Reset. The image is meant to sit
// centred on its parent's origin at one UI unit a texture pixel.
class UIScrapeImage : public platform::Component,
                      public platform::IPointerDownHandler,
                      public platform::IPointerUpHandler {
    HOST_OBJECT(UIScrapeImage, platform::Component)

public:
    platform::RectOffset padding;  // y of the counted area starts at top, from the texture's bottom
    int radius = 10;               // texture pixels
    float percent = 1;
    std::function<void()> onStart;   // on every press
    std::function<void()> onFinish;  // once the share is cleared; without it the card never finishes

    // Starts again with the source picture.
    void Reset();
    // One stroke of the brush centred on texture pixel (x, y).
    void Scratch(int x, int y);

    platform::Rect Interaction() const { return mInteraction; }
    int TotalPixels() const { return mTotalPixels; }
    int ChangePixels() const { return mChangePixels; }
    const std::shared_ptr<platform::Texture>& ScratchedTexture() const { return mTexture; }

    void Start() override;
    void Update() override;
    void OnPointerDown(platform::PointerEventData& event) override;
    void OnPointerUp(platform::PointerEventData& event) override;

private:
    bool ShareReached() const;

    platform::Ref<platform::Image> mImage;
    std::shared_ptr<const platform::Sprite> mSprite;  // the source
    std::shared_ptr<platform::Texture> mTexture;
    platform::Rect mInteraction;
    int mTotalPixels = 0;
    int mChangePixels = 0;
    bool mIsDown = false;
};

}  // namespace host
