#include "assets/AssetManager.h"

#include <memory>
#include <stdexcept>

#include "assets/LoadedAsset.h"

#include "core/AppConst.h"
#include "core/AppFacade.h"
#include "core/HostLog.h"
#include "lang/LangManager.h"
#include "platform/backend/Backend.h"
#include "platform/base/Strings.h"
#include "platform/lua/TypeBuilder.h"

// Scripts hold loaded assets as LoadedAsset objects; of a bundle they learn
// only whether it is open, as they load its assets by path.
namespace host::platform::lua {

template <>
struct Stack<Asset> {
    static std::string ScriptName() { return LoadedAsset::StaticType().name; }
    static void Push(lua_State* L, const Asset& asset) { PushOwned(L, std::make_shared<LoadedAsset>(asset)); }
    static Asset Check(lua_State* L, int i) { return Stack<LoadedAsset&>::Check(L, i).Get(); }
};

template <>
struct Stack<AssetManager::Bundle> {
    static std::string ScriptName() { return "boolean"; }
    static void Push(lua_State* L, const AssetManager::Bundle& bundle) { lua_pushboolean(L, bundle != nullptr); }
};

}  // namespace host::platform::lua

namespace host {

using platform::AssetKind;
using platform::BundleAsset;
using platform::BundleFile;
using platform::FileStem;
using platform::ObjectTemplate;
using platform::Sprite;
using platform::Texture;

HOST_DESCRIBE(AssetManager) {
    using LoadByPath = std::optional<Asset> (AssetManager::*)(const std::string&);
    type.Method<&AssetManager::GetAssetBundleName>("GetAssetBundleName")
        .Method<&AssetManager::LoadAssetBundle>("LoadAssetBundle")
        .Method<&AssetManager::GetAssetBundle>("GetAssetBundle")
        .Method<&AssetManager::UnloadAssetBundle>("UnloadAssetBundle")
        .Method<&AssetManager::UnloadAllAssetBundle>("UnloadAllAssetBundle")
        .Method<static_cast<LoadByPath>(&AssetManager::LoadAsset)>("LoadAsset")
        .Method<&AssetManager::LoadSprite>("LoadSprite")
        .Method<&AssetManager::LoadTexture>("LoadTexture")
        .Method<&AssetManager::LoadText>("LoadText")
        .Method<&AssetManager::LoadMaterial>("LoadMaterial")
        .Method<&AssetManager::LoadAudioClip>("LoadAudioClip")
        .Method<&AssetManager::LoadAll>("LoadAll")
        .Method<&AssetManager::LoadSprites>("LoadSprites")
        .Method<&AssetManager::LoadUncachedAsset>("LoadUncachedAsset")
        .Method<&AssetManager::UnloadAsset>("UnloadAsset")
        .Method<&AssetManager::UnloadUnusedAssets>("UnloadUnusedAssets");
}

namespace {

constexpr const char* kManifestBundle = "index.ab";
constexpr const char* kManifestAsset = "AssetBundleManifest";
constexpr const char* kConfigBundle = "assetconfig.ab";
constexpr const char* kConfigAsset = "AssetConfig";

const BundleAsset* FindAsset(const BundleFile& bundle, std::string_view name, std::optional<AssetKind> kind) {
    for (const auto& asset : bundle.Named(name))
        if (!kind || asset.kind == *kind) return &asset;
    name = FileStem(name);
    for (const auto& asset : bundle.Assets())
        if ((!kind || asset.kind == *kind) && FileStem(asset.name) == name) return &asset;
    return nullptr;
}

[[noreturn]] void Fail(const std::string& message) {
    LogError(message);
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
    if (!name) LogInfo("Failed to get AssetBundle name: " + path);
    return name;
}

AssetManager::Bundle AssetManager::LoadRawAssetBundle(const std::string& abname) {
    auto path = GetAssetPath(abname);
    Bundle bundle = BundleFile::Open(path);
    if (!bundle) {
        LogInfo("Load AssetBundle failed: " + path);
        return nullptr;
    }
    LogInfo("Load AssetBundle: " + path);
    mAssetCache[abname] = AssetData{bundle, 1, {}};
    return bundle;
}

void AssetManager::UnloadRawAssetBundle(const std::string& abname) {
    LogInfo("Unload AssetBundle: " + abname);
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
        LogInfo("Load '" + path + "' failed! Please load the AssetBundle '" + *abname + "' first.");
        return std::nullopt;
    }
    return std::pair{*abname, bundle};
}

std::shared_ptr<Texture> AssetManager::DecodedTexture(const std::string& abname, const BundleAsset& record) {
    auto& textures = mAssetCache.at(abname).textures;
    if (auto cached = textures.find(record.name); cached != textures.end()) return cached->second;
    auto texture = platform::Backend::Current().Images().Decode(std::string(record.name), record.bytes);
    if (!texture) return nullptr;
    // Sprite rectangles were checked against the stored size; a picture of
    // another size would put them outside its pixels.
    const auto& stored = std::get<platform::TextureInfo>(record.details);
    if (texture->Width() != static_cast<int>(stored.width) || texture->Height() != static_cast<int>(stored.height)) {
        LogWarning("Damaged bundle " + abname + ": the picture " + std::string(record.name) + " is " +
                   std::to_string(texture->Width()) + " x " + std::to_string(texture->Height()) +
                   " pixels, the bundle says " + std::to_string(stored.width) + " x " +
                   std::to_string(stored.height));
        return nullptr;
    }
    textures.emplace(std::string(record.name), texture);
    return texture;
}

std::shared_ptr<const platform::Material> AssetManager::MadeMaterial(const BundleAsset& record) {
    const auto& info = std::get<platform::MaterialInfo>(record.details);
    std::string effect(info.shader);
    platform::Material::Parameters parameters;
    if (info.shader.ends_with(".shader")) {
        const auto shader = LoadAsset<AssetKind::Shader>(effect);
        if (!shader) {
            LogWarning("The material " + std::string(record.name) + " names the shader " + effect +
                       ", which does not load");
            return nullptr;
        }
        const auto& defaults = *shader->Details<platform::ShaderInfo>();
        effect = defaults.effect;
        for (const auto& parameter : defaults.parameters) parameters.emplace(parameter.name, parameter.value);
    }
    for (const auto& parameter : info.parameters)
        parameters.insert_or_assign(std::string(parameter.name), parameter.value);
    return std::make_shared<const platform::Material>(std::string(info.shader), std::move(effect),
                                                      std::move(parameters));
}

std::optional<Asset> AssetManager::Make(const std::string& abname, const Bundle& bundle, const BundleAsset& record) {
    switch (record.kind) {
        case AssetKind::Texture: {
            auto texture = DecodedTexture(abname, record);
            if (!texture) return std::nullopt;
            return Asset(bundle, record, std::move(texture));
        }
        case AssetKind::Sprite: {
            const auto& info = std::get<platform::SpriteInfo>(record.details);
            auto texture = DecodedTexture(abname, *bundle->Find(info.texture, AssetKind::Texture));
            if (!texture) return std::nullopt;
            auto sprite = std::make_shared<const Sprite>(
                Sprite{std::string(FileStem(record.name)), info.rect, info.pivot, std::move(texture), info.border});
            return Asset(bundle, record, std::move(sprite));
        }
        case AssetKind::ObjectTemplate:
            try {
                return Asset(bundle, record,
                             std::make_shared<const ObjectTemplate>(
                                 ObjectTemplate::Parse(record.bytes, abname + ":" + std::string(record.name), this)));
            } catch (const platform::TemplateError& error) {
                LogError(error.what());
                return std::nullopt;
            }
        case AssetKind::Material: {
            auto material = MadeMaterial(record);
            if (!material) return std::nullopt;
            return Asset(bundle, record, std::move(material));
        }
        case AssetKind::AudioClip:
            return Asset(bundle, record,
                         std::make_shared<platform::AudioClip>(
                             std::string(record.name), record.bytes,
                             std::get<platform::AudioClipInfo>(record.details).seconds, bundle));
        default: return Asset(bundle, record);
    }
}

std::optional<Asset> AssetManager::LoadByPath(const std::string& path, std::optional<AssetKind> kind) {
    auto found = BundleOf(path);
    if (!found) return std::nullopt;
    const auto& [abname, bundle] = *found;
    if (const auto* record = FindAsset(*bundle, path, kind))
        if (auto asset = Make(abname, bundle, *record)) return asset;
    LogInfo("Load Asset '" + path + "' Failed!!");
    return std::nullopt;
}

std::optional<Asset> AssetManager::LoadByName(const std::string& abname, const std::string& name, AssetKind kind) {
    auto bundle = GetAssetBundle(abname);
    if (!bundle) {
        LogInfo("Load '" + name + "' failed! AssetBundle: " + abname);
        return std::nullopt;
    }
    if (const auto* record = FindAsset(*bundle, name, kind))
        if (auto asset = Make(abname, bundle, *record)) return asset;
    LogInfo("Load Asset '" + name + "' in '" + abname + "' Failed!!");
    return std::nullopt;
}

std::optional<Asset> AssetManager::LoadAsset(const std::string& path) {
    if (path.ends_with(".prefab")) return LoadAsset<AssetKind::ObjectTemplate>(path);
    return LoadByPath(path, std::nullopt);
}

std::optional<std::vector<Asset>> AssetManager::LoadAll(const std::string& path) {
    auto found = BundleOf(path);
    if (!found) return std::nullopt;
    const auto& [abname, bundle] = *found;
    const auto* main = FindAsset(*bundle, path, std::nullopt);
    auto asset = main ? Make(abname, bundle, *main) : std::nullopt;
    if (!asset) {
        LogInfo("Load Asset '" + path + "' Failed!!");
        return std::nullopt;
    }
    std::vector<Asset> assets{std::move(*asset)};
    for (const auto* sprite : bundle->SubAssets(main->name))
        if (auto made = Make(abname, bundle, *sprite)) assets.push_back(std::move(*made));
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
    LogInfo("Load '" + name + "' in the AssetBundle '" + *abname + "'.");
    const auto* record = FindAsset(*bundle, path, std::nullopt);
    auto asset = record ? Make(*abname, bundle, *record) : std::nullopt;
    UnloadAssetBundle(*abname);
    return asset;
}

void AssetManager::UnloadAsset(const Asset& asset) {
    std::shared_ptr<const Texture> texture = asset.Texture();
    if (const auto sprite = asset.Sprite()) texture = sprite->texture;
    if (!texture) return;
    for (auto& [name, data] : mAssetCache)
        std::erase_if(data.textures, [&](const auto& entry) { return entry.second == texture; });
}

void AssetManager::UnloadUnusedAssets() {
    for (auto& [name, data] : mAssetCache)
        std::erase_if(data.textures, [](const auto& entry) { return entry.second.use_count() == 1; });
}

std::shared_ptr<const Sprite> AssetManager::ResolveSprite(const std::string& path, const std::string& sprite) {
    if (sprite.empty()) {
        const auto asset = LoadSprite(path);
        return asset ? asset->Sprite() : nullptr;
    }
    for (const auto& asset : LoadSprites(path))
        if (asset.Sprite()->name == sprite) return asset.Sprite();
    LogInfo("No sprite '" + sprite + "' in '" + path + "'");
    return nullptr;
}

std::shared_ptr<const Texture> AssetManager::ResolveTexture(const std::string& path) {
    const auto asset = LoadTexture(path);
    return asset ? asset->Texture() : nullptr;
}

}  // namespace host
