#pragma once

#include <memory>
#include <span>

#include "platform/base/Math.h"
#include "platform/graphics/Sprite.h"
#include "platform/scene/Renderer.h"

namespace host::platform {

class Tween;

// A sprite in the world, tinted by its colour and mirrored on either axis,
// placed by its pivot at the object's position; one pixel of the sprite is
// one hundredth of a world unit, scaled by the transform.
class SpriteRenderer : public Renderer {
    HOST_OBJECT(SpriteRenderer, Renderer)

public:
    static constexpr float kPixelsPerUnit = 100;

    std::shared_ptr<const Sprite> sprite;
    Color color;
    bool flipX = false;
    bool flipY = false;

    float Alpha() const { return color.a; }
    void SetAlpha(float alpha) { color.a = alpha; }
    // The sprite's rectangle in the object's local space, before flipping.
    Rect LocalBounds() const;

    // Tweens the alpha to each value in turn, `seconds` each, in scaled game
    // time; the tween of the last value is returned for its completion call.
    Tween& FadeSteps(std::span<const float> alphas, double seconds);
    void FadeTo(float alpha, double seconds);
};

}  // namespace host::platform
