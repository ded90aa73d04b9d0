#include "script/LuaLoader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/AppConst.h"
#include "platform/base/Files.h"

namespace host {
namespace {

platform::lua::ScriptFile Missing(std::string tried) { return {std::nullopt, std::move(tried)}; }

std::string Lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

LuaLoader::LuaLoader(AssetManager& asset) : mPrefix(AppConst::Is32Bit() ? "Lua32" : "Lua64"), mAsset(&asset) {}

void LuaLoader::InitBundles() {
    if (!mAsset || !mAsset->LoadAssetBundle(CONFIG_BUNDLE)) return;
    const auto config = mAsset->LoadAsset<platform::AssetKind::Text>(CONFIG_BUNDLE, CONFIG_ASSET);
    mAsset->UnloadAssetBundle(CONFIG_BUNDLE);
    if (!config) return;
    const std::string prefix = Lower(mPrefix);
    for (std::string_view lines = config->Bytes();;) {
        const auto end = lines.find('\n');
        const std::string line(lines.substr(0, end));
        if (line.starts_with(prefix) && !mBundles.contains(line))
            if (auto bundle = mAsset->LoadAssetBundle(line)) mBundles.emplace(line, std::move(bundle));
        if (end == std::string_view::npos) return;
        lines.remove_prefix(end + 1);
    }
}

platform::lua::ScriptFile LuaLoader::ReadFile(const std::string& fileName) const {
    if (IsLooseFile(fileName)) {
        const auto name = LooseFileName(mPrefix, fileName);
        const auto path = AppConst::CachePath() + name;
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) return Missing("no file '" + name + "' in the cache");
        return {platform::ReadWholeFile(path), {}};
    }
    const auto path = mPrefix + "/" + fileName;
    const auto abname = mAsset ? mAsset->GetAssetBundleName(path) : std::nullopt;
    if (!abname) return Missing("no bundle for '" + path + "'");
    const auto bundle = mBundles.find(*abname);  // bundle names are lower case already
    if (bundle == mBundles.end())
        return Missing("bundle '" + *abname + "' for '" + path + "' is not a loaded script bundle");
    const auto asset = TextAssetName(fileName);
    const auto* record = bundle->second->Find(asset, platform::AssetKind::Text);
    if (!record) return Missing("no asset '" + asset + "' in bundle '" + *abname + "'");
    return {std::string(record->bytes), {}};
}

void LuaLoader::UnloadBundles() {
    if (mAsset)
        for (const auto& [name, bundle] : mBundles) mAsset->UnloadAssetBundle(name);
    mBundles.clear();
}

bool LuaLoader::IsLooseFile(std::string_view fileName) { return fileName.starts_with("database"); }

std::string LuaLoader::LooseFileName(std::string_view prefix, std::string_view fileName) {
    std::string name = std::string(prefix) + "/" + std::string(fileName);
    std::ranges::replace(name, '/', '_');
    return Lower(std::move(name)) + EXT;
}

std::string LuaLoader::TextAssetName(std::string_view fileName) {
    fileName.remove_prefix(fileName.rfind('/') + 1);  // npos + 1 is 0
    return std::string(fileName.substr(0, fileName.rfind('.'))) + EXT;
}

}  // namespace host
