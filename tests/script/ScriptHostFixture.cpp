#include "script/ScriptHostFixture.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "assets/AssetManager.h"
#include "assets/BundleNames.h"
#include "core/AppConst.h"
#include "platform/BundleWriter.h"

namespace host::test {
namespace {

constexpr const char* kFolders = "ui|1\nLua64|2";

void Write(const std::string& name, const platform::BundleWriter& bundle) {
    std::ofstream(AppConst::CachePath() + name, std::ios::binary) << bundle.Bytes();
}

}  // namespace

void ScriptHostFixture::SetUp() {
    HostFixture::SetUp();
    Boot();
    lua = Facade().GetManager<LuaManager>();
    ASSERT_NE(lua, nullptr);
}

void ScriptHostFixture::WriteScripts(const Scripts& scripts) {
    std::filesystem::create_directories(AppConst::CachePath());
    platform::BundleWriter index;
    index.AddManifest("AssetBundleManifest", platform::BundleManifest());
    Write("index.ab", index);
    platform::BundleWriter folders;
    folders.AddText("AssetConfig", kFolders);
    Write("assetconfig.ab", folders);

    BundleNames names = BundleNames::Parse(kFolders);
    std::map<std::string, platform::BundleWriter> bundles;
    for (const auto& [file, source] : scripts)
        bundles[*names.BundleName("Lua64/" + file)].AddText(LuaLoader::TextAssetName(file), source);
    std::string list;
    for (const auto& [name, bundle] : bundles) {
        Write(name, bundle);
        list += (list.empty() ? "" : "\n") + name;
    }
    platform::BundleWriter config;
    config.AddText(LuaLoader::CONFIG_ASSET, list);
    Write(LuaLoader::CONFIG_BUNDLE, config);
}

void ScriptHostFixture::StartScripts(const Scripts& scripts) {
    WriteScripts(scripts);
    Facade().GetManager<AssetManager>()->Initialize();
    lua->Initialize();
}

std::string ScriptHostFixture::Global(const std::string& name) const {
    lua->luaState->DoString("function __global() return tostring(" + name + ") end", "=global");
    return lua->GetFunction("__global").Call<std::string>();
}

}  // namespace host::test
