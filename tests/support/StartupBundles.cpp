#include "support/StartupBundles.h"

#include <fstream>

#include "assets/BundleNames.h"
#include "platform/BundleWriter.h"
#include "script/LuaLoader.h"

namespace host::test {
namespace {

constexpr const char* kFolders = "ui|1\nLua64|2";

void Write(const std::filesystem::path& file, const platform::BundleWriter& bundle) {
    std::ofstream(file, std::ios::binary) << bundle.Bytes();
}

}  // namespace

void WriteStartupBundles(const std::filesystem::path& cacheDir) {
    std::filesystem::create_directories(cacheDir);
    platform::BundleWriter index;
    index.AddManifest("AssetBundleManifest", platform::BundleManifest());
    Write(cacheDir / "index.ab", index);
    platform::BundleWriter config;
    config.AddText("AssetConfig", kFolders);
    Write(cacheDir / "assetconfig.ab", config);

    const std::string mainBundle = *BundleNames::Parse(kFolders).BundleName("Lua64/main.lua");
    platform::BundleWriter main;
    main.AddText(LuaLoader::TextAssetName("main.lua"), "");
    Write(cacheDir / mainBundle, main);
    platform::BundleWriter scripts;
    scripts.AddText(LuaLoader::CONFIG_ASSET, mainBundle);
    Write(cacheDir / LuaLoader::CONFIG_BUNDLE, scripts);
}

}  // namespace host::test
