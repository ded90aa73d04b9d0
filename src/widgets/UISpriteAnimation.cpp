/*
 * Shows frames of the inherited sprite list in the Image on the same object, which is looked up
 * again until one is found.
 */
#include "widgets/UISpriteAnimation.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"

namespace host {

HOST_DESCRIBE(UISpriteAnimation) {
    type.Method<&UISpriteAnimation::Play>("Play").Property("Length", &UISpriteAnimation::Length);
}

bool UISpriteAnimation::HasElement() {
    if (!m_Image) m_Image = platform::Ref<platform::Image>(Owner().GetComponent<platform::Image>());
    return static_cast<bool>(m_Image);
}

void UISpriteAnimation::ChangeFrame(int index) {
    if (!HasElement() || index < 0 || index >= RunLength()) return;
    auto* image = m_Image.Get();
    image->sprite = m_Sprites[static_cast<std::size_t>(index)];
    // The sprite goes in first, since the native size is that of the sprite shown.
    if (m_IsSnap) image->SetNativeSize();
}

void UISpriteAnimation::Play() {
    m_Index = 0;
    m_IsPlay = true;
}

// 12 sprites at 8 frames a second last 1.5 seconds.
float UISpriteAnimation::Length() const {
    return static_cast<float>(m_Sprites.size()) * (1.0f / static_cast<float>(m_FPS));
}

}  // namespace host
