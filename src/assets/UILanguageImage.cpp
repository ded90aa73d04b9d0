#include "assets/UILanguageImage.h"

#include "assets/LocalizedAsset.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"

namespace host {

HOST_DESCRIBE(UILanguageImage) {
    type.Field("module", &UILanguageImage::module).Field("sprite", &UILanguageImage::sprite);
}

void UILanguageImage::Start() {
    m_Image = Owner().GetComponent<platform::Image>();
    if (!m_Image || module.empty() || sprite.empty()) return;
    const auto asset = LoadLocalized<&AssetManager::LoadSprite>("Sprites/" + module + "/" + sprite);
    m_Image->sprite = asset ? asset->Sprite() : nullptr;
    m_Image->SetNativeSize();
}

}  // namespace host
