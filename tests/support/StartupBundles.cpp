#include "support/StartupBundles.h"

#include <fstream>
#include <map>

#include "assets/BundleNames.h"
#include "platform/bundle/BundleWriter.h"
#include "script/LuaLoader.h"

namespace host::test {
namespace {

constexpr const char* kFolders = "ui|1\nLua64|2";

void Write(const std::filesystem::path& file, const platform::BundleWriter& bundle) {
    std::ofstream(file, std::ios::binary) << bundle.Bytes();
}

}  // namespace

void WriteStartupBundles(const std::filesystem::path& cacheDir, const Scripts& scripts) {
    std::filesystem::create_directories(cacheDir);
    platform::BundleWriter index;
    index.AddManifest("AssetBundleManifest", platform::BundleManifest());
    Write(cacheDir / "index.ab", index);
    platform::BundleWriter config;
    config.AddText("AssetConfig", kFolders);
    Write(cacheDir / "assetconfig.ab", config);

    BundleNames names = BundleNames::Parse(kFolders);
    std::map<std::string, platform::BundleWriter> bundles;
    for (const auto& [file, source] : scripts)
        bundles[*names.BundleName("Lua64/" + file)].AddText(LuaLoader::TextAssetName(file), source);
    std::string list;
    for (const auto& [name, bundle] : bundles) {
        Write(cacheDir / name, bundle);
        list += (list.empty() ? "" : "\n") + name;
    }
    platform::BundleWriter luaConfig;
    luaConfig.AddText(LuaLoader::CONFIG_ASSET, list);
    Write(cacheDir / LuaLoader::CONFIG_BUNDLE, luaConfig);
}

}  // namespace host::test
