#pragma once

#include <memory>

#include "platform/graphics/Sprite.h"
#include "platform/ui/Graphic.h"

namespace host::platform {

// A sprite, or a plain rectangle of its colour when there is none, filled
// from the left up to the fill amount.
class Image : public Graphic {
    HOST_OBJECT(Image, Graphic)

public:
    std::shared_ptr<const Sprite> sprite;

    float FillAmount() const { return mFillAmount; }
    void SetFillAmount(float amount);  // clamped to [0, 1]
    // Sizes the rectangle to the sprite's pixels.
    void SetNativeSize();

private:
    float mFillAmount = 1;
};

}  // namespace host::platform
