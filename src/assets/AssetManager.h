#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "assets/Asset.h"
#include "assets/BundleNames.h"
#include "core/Manager.h"
#include "platform/bundle/BundleAsset.h"
#include "platform/bundle/BundleFile.h"
#include "platform/bundle/BundleManifest.h"
#include "platform/templates/AssetResolver.h"

namespace host {

// Loads assets from the bundles in the download cache. A path names its
// bundle through the folder table (BundleNames); bundles open on first use
// with the bundles they depend on and close when their count of holders
// returns to 0.
//
// Inside a bundle, assets are stored under their full path. A name or path
// finds the asset stored under exactly that name, or else the first one, in
// the bundle's name order, whose file name without folders and extension is
// the given name's: "coin" and "ui/icons/coin.png" both find the stored
// "ui/icons/coin.png".
//
// A texture is decoded once while its bundle is open: the texture asset and
// every sprite cut from it share the one decoded texture. Templates loaded
// from bundles resolve their asset references through this manager.
class AssetManager : public Manager, private platform::AssetResolver {
    HOST_OBJECT(AssetManager, Manager)

public:
    using Bundle = std::shared_ptr<const platform::BundleFile>;
    struct AssetData {
        Bundle assetbundle;
        int reference = 0;
        // The textures decoded from the bundle, by name.
        std::map<std::string, std::shared_ptr<platform::Texture>, std::less<>> textures;
    };

    // Reads "index.ab" and "assetconfig.ab"; either missing or unreadable,
    // or a bad folder table line, logs an error and throws std::runtime_error.
    void Initialize() override;
    void OnDestroy() override;

    std::optional<std::string> GetAssetBundleName(const std::string& path);
    Bundle LoadAssetBundle(const std::string& abname);
    void UnloadAssetBundle(const std::string& abname);
    // The open bundle without counting; opens it (counted once) when closed.
    Bundle GetAssetBundle(const std::string& abname);
    // Closes every bundle whatever its count. Assets already handed out stay
    // valid either way, as they share the bytes they were read from.
    void UnloadAllAssetBundle(bool dispose);

    template <platform::AssetKind T>
    std::optional<Asset> LoadAsset(const std::string& path) {
        return LoadByPath(path, T);
    }
    template <platform::AssetKind T>
    std::optional<Asset> LoadAsset(const std::string& abname, const std::string& name) {
        return LoadByName(abname, name, T);
    }
    // An object template when the path ends in ".prefab", otherwise any kind.
    std::optional<Asset> LoadAsset(const std::string& path);
    std::optional<Asset> LoadSprite(const std::string& path) { return LoadAsset<platform::AssetKind::Sprite>(path); }
    std::optional<Asset> LoadTexture(const std::string& path) { return LoadAsset<platform::AssetKind::Texture>(path); }
    std::optional<Asset> LoadText(const std::string& path) { return LoadAsset<platform::AssetKind::Text>(path); }
    // The material, and the shader asset it names (a path ending in ".shader") with it.
    std::optional<Asset> LoadMaterial(const std::string& path) { return LoadAsset<platform::AssetKind::Material>(path); }
    std::shared_ptr<platform::AudioClip> LoadAudioClip(const std::string& path) {
        const auto asset = LoadAsset<platform::AssetKind::AudioClip>(path);
        return asset ? asset->AudioClip() : nullptr;
    }
    // The asset with the sprites cut from it.
    std::optional<std::vector<Asset>> LoadAll(const std::string& path);
    // The sprites among LoadAll, in order; empty when nothing loads.
    std::vector<Asset> LoadSprites(const std::string& path);
    // Loads one asset of any kind and releases the bundle at once.
    std::optional<Asset> LoadUncachedAsset(const std::string& path);
    // Forgets the decoded texture of a texture or sprite asset: it is freed
    // with its last holder, and the next load decodes it again.
    void UnloadAsset(const Asset& asset);
    // Frees the decoded textures that nothing outside this manager holds.
    void UnloadUnusedAssets();
    void AddAssetFlag([[maybe_unused]] const std::string& name) {}

    const platform::BundleManifest& Manifest() const { return mManifest; }
    const std::map<std::string, AssetData>& AssetCache() const { return mAssetCache; }

private:
    std::string GetAssetPath(const std::string& name) const;
    Bundle LoadRawAssetBundle(const std::string& abname);
    void UnloadRawAssetBundle(const std::string& abname);
    void LoadDependencies(const std::string& abname);
    void UnloadDependencies(const std::string& abname);
    static platform::BundleManifest LoadAssetManifest(const std::string& path);
    static BundleNames LoadAssetConfig(const std::string& path);

    std::shared_ptr<const platform::Sprite> ResolveSprite(const std::string& path, const std::string& sprite) override;
    std::shared_ptr<const platform::Texture> ResolveTexture(const std::string& path) override;

    std::optional<Asset> LoadByPath(const std::string& path, std::optional<platform::AssetKind> kind);
    // The asset with the object made from it (decoded texture, sprite, parsed
    // template); none, with a log line, when that cannot be made.
    std::optional<Asset> Make(const std::string& abname, const Bundle& bundle, const platform::BundleAsset& record);
    // A material with its shader asset's effect and defaults, when it names one.
    std::shared_ptr<const platform::Material> MadeMaterial(const platform::BundleAsset& record);
    std::shared_ptr<platform::Texture> DecodedTexture(const std::string& abname, const platform::BundleAsset& record);
    std::optional<Asset> LoadByName(const std::string& abname, const std::string& name, platform::AssetKind kind);
    // The bundle of an asset path, opened and kept; logs when it fails.
    std::optional<std::pair<std::string, Bundle>> BundleOf(const std::string& path);

    platform::BundleManifest mManifest;
    BundleNames mAssetConfig;  // the folder table with the memo of names
    std::map<std::string, AssetData> mAssetCache;
};

}  // namespace host
