#pragma once

#include <memory>
#include <vector>

#include "platform/base/Math.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/object/Object.h"
#include "platform/scene/Component.h"
#include "platform/ui/Image.h"

namespace host {

// A fog over its image that scripts clear with a soft round brush, in a
// private copy of the image's texture: clear inside `radius`, fading out to
// `alpha`, never growing back. Scripts read the fog back to save it.
// Positions are element units from the element's centre.
class UIFogImage : public platform::Component {
    HOST_OBJECT(UIFogImage, platform::Component)

public:
    int radius = 15;  // texture pixels
    int alpha = 40;   // texture pixels

    // (Re)makes the whole fog from the source sprite.
    void Init();
    void SetPixel(platform::Vec2 pos);
    float GetPixelAlpha(platform::Vec2 pos) const;
    // Every pixel, rows from the bottom-left; SetPixels takes the same.
    std::vector<platform::Color> GetPixels() const;
    void SetPixels(const std::vector<platform::Color>& colors);

    const std::shared_ptr<platform::Texture>& FogTexture() const { return mTexture; }

private:
    // The fog; a script error when there is none.
    platform::Texture& Fog() const;
    // The pixel under pos, which may lie outside the texture.
    void PixelOf(platform::Vec2 pos, int& x, int& y) const;

    platform::Ref<platform::Image> mImage;
    std::shared_ptr<const platform::Sprite> mSprite;  // the source
    std::shared_ptr<platform::Texture> mTexture;
    platform::Vec2 mScale;
    bool mIsInit = false;
};

}  // namespace host
