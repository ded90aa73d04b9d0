#include "assets/AssetManager.h"

#include <stdexcept>

#include "core/AppConst.h"
#include "core/AppFacade.h"
#include "lang/LangManager.h"
#include "util/Util.h"

namespace host {

using platform::AssetKind;
using platform::BundleAsset;
using platform::BundleFile;

HOST_DESCRIBE(AssetManager) {}

namespace {

constexpr const char* kManifestBundle = "index.ab";
constexpr const char* kManifestAsset = "AssetBundleManifest";
constexpr const char* kConfigBundle = "assetconfig.ab";
constexpr const char* kConfigAsset = "AssetConfig";

// The file name without folders and extension.
std::string_view FileStem(std::string_view path) {
    path.remove_prefix(path.rfind('/') + 1);  // npos + 1 is 0
    return path.substr(0, path.rfind('.'));
}

const BundleAsset* FindAsset(const BundleFile& bundle, std::string_view name, std::optional<AssetKind> kind) {
    for (const auto& asset : bundle.Named(name))
        if (!kind || asset.kind == *kind) return &asset;
    name = FileStem(name);
    for (const auto& asset : bundle.Assets())
        if ((!kind || asset.kind == *kind) && FileStem(asset.name) == name) return &asset;
    return nullptr;
}

[[noreturn]] void Fail(const std::string& message) {
    Util::LogError(message);
    throw std::runtime_error(message);
}

}  // namespace

void AssetManager::Initialize() {
    mAssetCache.clear();
    mManifest = LoadAssetManifest(GetAssetPath(kManifestBundle));
    mAssetConfig = LoadAssetConfig(GetAssetPath(kConfigBundle));
    Manager::Initialize();
}

void AssetManager::OnDestroy() {
    mManifest = {};
    mAssetCache.clear();
}

platform::BundleManifest AssetManager::LoadAssetManifest(const std::string& path) {
    auto bundle = BundleFile::Open(path);
    const BundleAsset* asset = bundle ? bundle->Find(kManifestAsset, AssetKind::Manifest) : nullptr;
    if (!asset) Fail("Cannot read the bundle manifest \"" + std::string(kManifestAsset) + "\" from " + path);
    return std::get<platform::BundleManifest>(asset->details);
}

BundleNames AssetManager::LoadAssetConfig(const std::string& path) {
    auto bundle = BundleFile::Open(path);
    const BundleAsset* asset = bundle ? bundle->Find(kConfigAsset, AssetKind::Text) : nullptr;
    if (!asset) Fail("Cannot read the folder table \"" + std::string(kConfigAsset) + "\" from " + path);
    try {
        return BundleNames::Parse(asset->bytes);
    } catch (const std::runtime_error& error) {
        Fail("Bad folder table in " + path + ": " + error.what());
    }
}

std::string AssetManager::GetAssetPath(const std::string& name) const {
    const auto* lang = facade->GetManager<LangManager>();
    if (name == AppConst::FontName && AppConst::IsMultiLanguage && lang)
        return AppConst::CachePath() + "fonts_text_" + lang->Font() + ".ab";
    return AppConst::CachePath() + name;
}

std::optional<std::string> AssetManager::GetAssetBundleName(const std::string& path) {
    auto name = mAssetConfig.BundleName(path);
    if (!name) Util::Log("Failed to get AssetBundle name: " + path);
    return name;
}

AssetManager::Bundle AssetManager::LoadRawAssetBundle(const std::string& abname) {
    auto path = GetAssetPath(abname);
    Bundle bundle = BundleFile::Open(path);
    if (!bundle) {
        Util::Log("Load AssetBundle failed: " + path);
        return nullptr;
    }
    Util::Log("Load AssetBundle: " + path);
    mAssetCache[abname] = AssetData{bundle, 1};
    return bundle;
}

void AssetManager::UnloadRawAssetBundle(const std::string& abname) {
    Util::Log("Unload AssetBundle: " + abname);
    mAssetCache.erase(abname);
}

void AssetManager::LoadDependencies(const std::string& abname) {
    for (const auto& dependency : mManifest.Dependencies(abname)) {
        if (auto open = mAssetCache.find(dependency); open != mAssetCache.end())
            ++open->second.reference;
        else
            LoadRawAssetBundle(dependency);
    }
}

void AssetManager::UnloadDependencies(const std::string& abname) {
    for (const auto& dependency : mManifest.Dependencies(abname)) {
        auto open = mAssetCache.find(dependency);
        if (open != mAssetCache.end() && --open->second.reference == 0) UnloadRawAssetBundle(dependency);
    }
}

AssetManager::Bundle AssetManager::LoadAssetBundle(const std::string& abname) {
    if (auto open = mAssetCache.find(abname); open != mAssetCache.end()) {
        ++open->second.reference;
        return open->second.assetbundle;
    }
    LoadDependencies(abname);
    auto bundle = LoadRawAssetBundle(abname);
    // Nothing will release the dependencies of a bundle that did not open.
    if (!bundle) UnloadDependencies(abname);
    return bundle;
}

void AssetManager::UnloadAssetBundle(const std::string& abname) {
    auto open = mAssetCache.find(abname);
    if (open == mAssetCache.end() || --open->second.reference > 0) return;
    UnloadDependencies(abname);
    UnloadRawAssetBundle(abname);
}

AssetManager::Bundle AssetManager::GetAssetBundle(const std::string& abname) {
    if (auto open = mAssetCache.find(abname); open != mAssetCache.end()) return open->second.assetbundle;
    return LoadAssetBundle(abname);
}

void AssetManager::UnloadAllAssetBundle([[maybe_unused]] bool dispose) { mAssetCache.clear(); }

std::optional<std::pair<std::string, AssetManager::Bundle>> AssetManager::BundleOf(const std::string& path) {
    auto abname = GetAssetBundleName(path);
    if (!abname) return std::nullopt;
    auto bundle = GetAssetBundle(*abname);
    if (!bundle) {
        Util::Log("Load '" + path + "' failed! Please load the AssetBundle '" + *abname + "' first.");
        return std::nullopt;
    }
    return std::pair{*abname, bundle};
}

std::optional<Asset> AssetManager::LoadByPath(const std::string& path, std::optional<AssetKind> kind) {
    auto found = BundleOf(path);
    if (!found) return std::nullopt;
    const auto& bundle = found->second;
    if (const auto* asset = FindAsset(*bundle, path, kind)) return Asset(bundle, *asset);
    Util::Log("Load Asset '" + path + "' Failed!!");
    return std::nullopt;
}

std::optional<Asset> AssetManager::LoadByName(const std::string& abname, const std::string& name, AssetKind kind) {
    auto bundle = GetAssetBundle(abname);
    if (!bundle) {
        Util::Log("Load '" + name + "' failed! AssetBundle: " + abname);
        return std::nullopt;
    }
    if (const auto* asset = FindAsset(*bundle, name, kind)) return Asset(bundle, *asset);
    Util::Log("Load Asset '" + name + "' in '" + abname + "' Failed!!");
    return std::nullopt;
}

std::optional<Asset> AssetManager::LoadAsset(const std::string& path) {
    if (path.ends_with(".prefab")) return LoadAsset<AssetKind::ObjectTemplate>(path);
    return LoadByPath(path, std::nullopt);
}

std::optional<std::vector<Asset>> AssetManager::LoadAll(const std::string& path) {
    auto found = BundleOf(path);
    if (!found) return std::nullopt;
    const auto& bundle = found->second;
    const auto* main = FindAsset(*bundle, path, std::nullopt);
    if (!main) {
        Util::Log("Load Asset '" + path + "' Failed!!");
        return std::nullopt;
    }
    std::vector<Asset> assets{Asset(bundle, *main)};
    for (const auto* sprite : bundle->SubAssets(main->name)) assets.emplace_back(bundle, *sprite);
    return assets;
}

std::vector<Asset> AssetManager::LoadSprites(const std::string& path) {
    std::vector<Asset> sprites;
    for (auto& asset : LoadAll(path).value_or(std::vector<Asset>{}))
        if (asset.Kind() == AssetKind::Sprite) sprites.push_back(std::move(asset));
    return sprites;
}

std::optional<Asset> AssetManager::LoadUncachedAsset(const std::string& path) {
    auto abname = GetAssetBundleName(path);
    if (!abname) return std::nullopt;
    auto name = std::string(FileStem(path));
    auto bundle = LoadAssetBundle(*abname);
    if (!bundle) return std::nullopt;
    Util::Log("Load '" + name + "' in the AssetBundle '" + *abname + "'.");
    const auto* asset = FindAsset(*bundle, path, std::nullopt);
    UnloadAssetBundle(*abname);
    if (!asset) return std::nullopt;
    return Asset(bundle, *asset);
}

}  // namespace host
