#include "script/LuaLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assets/AssetManager.h"
#include "support/HostFixture.h"
#include "core/AppConst.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/device/Device.h"

namespace host {
namespace {

using platform::BundleWriter;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// A host with the asset manager, whose download cache holds script bundles
// for both word sizes. By the folder table, Lua64/a/... scripts share
// lua64_a.ab and every other script has a bundle of its own.
class LuaLoaderTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        StartHost();
        assets = Facade().AddManager<AssetManager>();
        std::filesystem::create_directories(AppConst::CachePath());
        BundleWriter index;
        index.AddManifest("AssetBundleManifest", platform::BundleManifest());
        Write("index.ab", index);
        Write("assetconfig.ab", Text("AssetConfig", "Lua64|2\nLua64/a|1\nLua32|2"));

        Write("lua64_main.ab", Scripts({{"main.lua.bytes", "main 64"}, {"c.lua.bytes", "not this c"}}));
        Write("lua64_a.ab", Scripts({{"c.lua.bytes", "c 64"}}));
        Write("lua64_x_y.ab", Scripts({{"y.lua.bytes", "y 64"}}));
        Write("lua64_database_item.ab", Scripts({{"item.lua.bytes", "item from a bundle"}}));
        Write("lua32_main.ab", Scripts({{"main.lua.bytes", "main 32"}}));
        Write("LUA64_MAIN.ab", Scripts({{"main.lua.bytes", "upper case"}}));
        WriteConfig("lua64_main.ab\nlua32_main.ab\nLUA64_MAIN.ab\nlua64_a.ab\nlua64_missing.ab\nlua64_main.ab\n"
                    "lua64_database_item.ab");
        assets->Initialize();
    }

    static BundleWriter Text(const std::string& name, const std::string& text) {
        BundleWriter bundle;
        bundle.AddText(name, text);
        return bundle;
    }
    static BundleWriter Scripts(const std::map<std::string, std::string>& assets) {
        BundleWriter bundle;
        for (const auto& [name, text] : assets) bundle.AddText(name, text);
        return bundle;
    }
    static void WriteConfig(const std::string& lines) { Write("luaconfig.ab", Text("LuaConfig", lines)); }
    static void Write(const std::string& name, const BundleWriter& bundle) {
        std::ofstream(AppConst::CachePath() + name, std::ios::binary) << bundle.Bytes();
    }
    static void WriteLoose(const std::string& name, const std::string& bytes) {
        std::ofstream(AppConst::CachePath() + name, std::ios::binary) << bytes;
    }
    std::vector<std::string> Held(const LuaLoader& loader) const {
        std::vector<std::string> names;
        for (const auto& [name, bundle] : loader.Bundles()) names.push_back(name);
        return names;
    }
    // Bundle name -> reference count of the open bundles.
    std::map<std::string, int> Open() const {
        std::map<std::string, int> open;
        for (const auto& [name, data] : assets->AssetCache()) open[name] = data.reference;
        return open;
    }

    AssetManager* assets = nullptr;
};

TEST_F(LuaLoaderTest, HoldsTheBundlesListedForTheDevicesWordSize) {
    struct Case {
        int pointerSize;
        std::string prefix;
        std::vector<std::string> held;
        std::string main;
    };
    const Case cases[] = {
        {8, "Lua64", {"lua64_a.ab", "lua64_database_item.ab", "lua64_main.ab"}, "main 64"},
        {4, "Lua32", {"lua32_main.ab"}, "main 32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        SetFacts([&](platform::DeviceFacts& facts) { facts.pointerSize = c.pointerSize; });
        LuaLoader loader(*assets);
        EXPECT_EQ(loader.Prefix(), c.prefix);
        loader.InitBundles();
        // Other prefixes and other cases are ignored, a line given twice is
        // counted once, a missing bundle is not held, and the list is closed.
        EXPECT_EQ(Held(loader), c.held);
        std::map<std::string, int> open;
        for (const auto& name : c.held) open[name] = 1;
        EXPECT_EQ(Open(), open);
        EXPECT_EQ(loader.ReadFile("main.lua").bytes, c.main);

        loader.UnloadBundles();
        EXPECT_THAT(Held(loader), IsEmpty());
        EXPECT_THAT(Open(), IsEmpty());
    }
}

TEST_F(LuaLoaderTest, ReadsTheTextAssetFromTheBundleTheAssetManagerNames) {
    LuaLoader loader(*assets);
    loader.InitBundles();
    const struct {
        std::string file;
        std::optional<std::string> bytes;
        std::string tried;
    } cases[] = {
        {"main.lua", "main 64", ""},
        {"a/b/c", "c 64", ""},  // lua64_a.ab, not the c.lua.bytes of lua64_main.ab
        {"a/b/c.lua", "c 64", ""},
        {"a/b/missing", std::nullopt, "no asset 'missing.lua.bytes' in bundle 'lua64_a.ab'"},
        {"x/y", std::nullopt, "bundle 'lua64_x_y.ab' for 'Lua64/x/y' is not a loaded script bundle"},
    };
    for (const auto& c : cases) {
        const auto file = loader.ReadFile(c.file);
        EXPECT_EQ(file.bytes, c.bytes) << c.file;
        EXPECT_EQ(file.tried, c.tried) << c.file;
    }
    EXPECT_THAT(Open(), ElementsAre(Pair("lua64_a.ab", 1), Pair("lua64_database_item.ab", 1),
                                    Pair("lua64_main.ab", 1)));
}

TEST_F(LuaLoaderTest, DatabaseScriptsAreLooseCacheFilesEvenWithABundleForThem) {
    LuaLoader loader(*assets);
    loader.InitBundles();
    const auto missing = loader.ReadFile("database/item");
    EXPECT_EQ(missing.bytes, std::nullopt);
    EXPECT_EQ(missing.tried, "no file 'lua64_database_item.lua.bytes' in the cache");

    WriteLoose("lua64_database_item.lua.bytes", "loose item");
    WriteLoose("lua64_databasecolumns.lua.bytes", "loose columns");
    EXPECT_EQ(loader.ReadFile("database/item").bytes, "loose item");
    EXPECT_EQ(loader.ReadFile("database/Item").bytes, "loose item");
    EXPECT_EQ(loader.ReadFile("databaseColumns").bytes, "loose columns");
}

TEST_F(LuaLoaderTest, WithoutTheListNoScriptBundleIsHeld) {
    const std::pair<const char*, std::optional<BundleWriter>> cases[] = {
        {"no luaconfig.ab", std::nullopt},
        {"no LuaConfig in it", Text("Other", "lua64_main.ab")},
    };
    for (const auto& [what, config] : cases) {
        SCOPED_TRACE(what);
        std::filesystem::remove(AppConst::CachePath() + "luaconfig.ab");
        if (config) Write("luaconfig.ab", *config);
        LuaLoader loader(*assets);
        loader.InitBundles();
        EXPECT_THAT(Held(loader), IsEmpty());
        EXPECT_THAT(Open(), IsEmpty());
        EXPECT_EQ(loader.ReadFile("main.lua").bytes, std::nullopt);
    }
}

TEST(LuaLoaderNames, ALooseFileNameStaysInTheCacheFolder) {
    EXPECT_EQ(LuaLoader::LooseFileName("Lua32", "database/../../Up"), "lua32_database_.._.._up.lua.bytes");
}

}  // namespace
}  // namespace host
