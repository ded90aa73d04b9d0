/*
 * Writes frames of the inherited sprite list into the SpriteRenderer on the same object; frame
 * changes and alpha both reach it through one cached lookup.
 */
#include "widgets/UISpriteRenderAnimation.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"

namespace host {

HOST_DESCRIBE(UISpriteRenderAnimation) {
    type.Method<&UISpriteRenderAnimation::Play>("Play")
        .Property("Renderer", &UISpriteRenderAnimation::Renderer)
        .Property("Alpha", &UISpriteRenderAnimation::Alpha, &UISpriteRenderAnimation::SetAlpha);
}

// A failed lookup is not remembered, so a renderer added later is found by the next call; callers
// must expect null.
platform::SpriteRenderer* UISpriteRenderAnimation::Renderer() const {
    if (!m_Sprite) m_Sprite = platform::Ref<platform::SpriteRenderer>(Owner().GetComponent<platform::SpriteRenderer>());
    return m_Sprite.Get();
}

float UISpriteRenderAnimation::Alpha() const {
    const auto* renderer = Renderer();
    return renderer ? renderer->Alpha() : 0;
}

void UISpriteRenderAnimation::SetAlpha(float alpha) {
    if (auto* renderer = Renderer()) renderer->SetAlpha(alpha);
}

// An index outside 0 to RunLength() - 1 leaves the shown sprite as it is.
void UISpriteRenderAnimation::ChangeFrame(int index) {
    auto* renderer = Renderer();
    if (!renderer || index < 0 || index >= RunLength()) return;
    renderer->sprite = m_Sprites[static_cast<std::size_t>(index)];
}

}  // namespace host
