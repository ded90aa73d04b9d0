#include "assets/UILanguageTexture.h"

#include "assets/LocalizedAsset.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RawImage.h"

namespace host {

HOST_DESCRIBE(UILanguageTexture) {
    type.Field("folder", &UILanguageTexture::folder).Field("name", &UILanguageTexture::name);
}

void UILanguageTexture::Start() {
    m_Image = Owner().GetComponent<platform::RawImage>();
    if (!m_Image || folder.empty() || name.empty()) return;
    const auto asset = LoadLocalized<&AssetManager::LoadTexture>("Textures/" + folder + "/" + name);
    m_Image->texture = asset ? asset->Texture() : nullptr;
    m_Image->SetNativeSize();
}

}  // namespace host
