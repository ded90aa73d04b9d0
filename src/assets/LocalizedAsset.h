#pragma once

#include <optional>
#include <string>

#include "assets/AssetManager.h"
#include "core/AppFacade.h"
#include "lang/LangManager.h"

namespace host {

// The asset of `base` + "_" + language + ".png", else of the English file;
// none without an asset manager.
template <auto Load>
inline std::optional<Asset> LoadLocalized(const std::string& base) {
    AppFacade& facade = AppFacade::Instance();
    auto* assets = facade.GetManager<AssetManager>();
    if (!assets) return std::nullopt;
    const auto* lang = facade.GetManager<LangManager>();
    const std::string language = lang ? lang->Current() : LangManager::DEFAULT;
    if (auto asset = (assets->*Load)(base + "_" + language + ".png")) return asset;
    return (assets->*Load)(base + "_" + LangManager::ENG + ".png");
}

}  // namespace host
