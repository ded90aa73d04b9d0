/*
 * Describes the sprite's scriptable members, works out its local rectangle, and builds a fade from
 * tweens that are created together, each delayed until the one before has run.
 */
#include "platform/world/SpriteRenderer.h"

#include <stdexcept>

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/templates/AssetField.h"

namespace host::platform {

HOST_DESCRIBE(SpriteRenderer) {
    type.Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Property("alpha", &SpriteRenderer::Alpha, &SpriteRenderer::SetAlpha)
        .Method<&SpriteRenderer::FadeTo>("FadeTo");
}
static const AssetField::Registrar kSpriteRendererSprite(SpriteRenderer::StaticType(), "sprite",
                                                         &SpriteRenderer::sprite);

Rect SpriteRenderer::LocalBounds() const {
    if (!sprite) return {};
    // A sprite of 200 x 100 pixels with pivot (0.5, 0.5) measures 2 x 1 units and starts at (-1,
    // -0.5).
    const Vec2 size = sprite->rect.size() / kPixelsPerUnit;
    return {-sprite->pivot.x * size.x, -sprite->pivot.y * size.y, size.x, size.y};
}

Tween& SpriteRenderer::FadeSteps(std::span<const float> alphas, double seconds) {
    // Without a value there would be no last tween to return.
    if (alphas.empty()) throw std::invalid_argument("FadeSteps needs at least one alpha");
    auto& tweens = GetEngine().Tweens();
    Tween* last = nullptr;
    double delay = 0;
    for (float alpha : alphas) {
        // Three alphas at 0.5 seconds each start at 0, 0.5 and 1.
        last = &tweens
                    .To(
                        *this, [this] { return color.a; }, [this](float a) { color.a = a; }, alpha, seconds)
                    .SetDelay(delay);
        delay += seconds;
    }
    return *last;
}

// The span covers the parameter itself, which suffices because FadeSteps reads it before
// returning.
void SpriteRenderer::FadeTo(float alpha, double seconds) { FadeSteps({&alpha, 1}, seconds); }

}  // namespace host::platform
