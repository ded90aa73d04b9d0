#include "assets/LanguageWidgets.h"

#include <optional>

#include "assets/AssetManager.h"
#include "core/AppFacade.h"
#include "lang/LangManager.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "util/Util.h"

namespace host {

HOST_DESCRIBE(UILanguageImage) {
    type.Field("module", &UILanguageImage::module).Field("sprite", &UILanguageImage::sprite);
}
HOST_DESCRIBE(UILanguageTexture) {
    type.Field("folder", &UILanguageTexture::folder).Field("name", &UILanguageTexture::name);
}
HOST_DESCRIBE(UILanguageSelector) {
    type.Field("module", &UILanguageSelector::module)
        .Field("index", &UILanguageSelector::index)
        .Constant("METHOD_NAME", std::string(UILanguageSelector::METHOD_NAME));
}

namespace {

// The asset of `base` + "_" + language + ".png", else of the English file;
// none without an asset manager.
template <auto Load>
std::optional<Asset> LoadLocalized(const std::string& base) {
    AppFacade& facade = AppFacade::Instance();
    auto* assets = facade.GetManager<AssetManager>();
    if (!assets) return std::nullopt;
    const auto* lang = facade.GetManager<LangManager>();
    const std::string language = lang ? lang->Current() : LangManager::DEFAULT;
    if (auto asset = (assets->*Load)(base + "_" + language + ".png")) return asset;
    return (assets->*Load)(base + "_" + LangManager::ENG + ".png");
}

}  // namespace

void UILanguageImage::Start() {
    m_Image = Owner().GetComponent<platform::Image>();
    if (!m_Image || module.empty() || sprite.empty()) return;
    const auto asset = LoadLocalized<&AssetManager::LoadSprite>("Sprites/" + module + "/" + sprite);
    m_Image->sprite = asset ? asset->Sprite() : nullptr;
    m_Image->SetNativeSize();
}

void UILanguageTexture::Start() {
    m_Image = Owner().GetComponent<platform::RawImage>();
    if (!m_Image || folder.empty() || name.empty()) return;
    const auto asset = LoadLocalized<&AssetManager::LoadTexture>("Textures/" + folder + "/" + name);
    m_Image->texture = asset ? asset->Texture() : nullptr;
    m_Image->SetNativeSize();
}

void UILanguageSelector::Start() {
    m_text = Owner().GetComponent<platform::Text>();
    if (!m_text || module.empty()) return;
    if (auto text = Util::InvokeLuaFunction<std::optional<std::string>>(METHOD_NAME, module, index))
        m_text->text = std::move(*text);
}

}  // namespace host
