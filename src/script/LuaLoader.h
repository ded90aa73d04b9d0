#pragma once

#include <map>
#include <string>
#include <string_view>

#include "assets/AssetManager.h"
#include "platform/lua/ScriptFile.h"

namespace host {

// Reads the script files the script state asks for: compiled scripts of the
// device's word size from the script bundles that "luaconfig.ab" lists, and
// the loose "database" scripts from the download cache. It knows nothing of
// Lua; the script host hands it file names and runs what it returns.
//
// A file name is what the state asks for: "main.lua", or a module path such
// as "a/b/c" made from require("a.b.c").
class LuaLoader {
public:
    static constexpr const char* EXT = ".lua.bytes";  // the suffix of script assets
    // Scripts always come from bundles; there is no branch that reads a
    // source folder.
    static constexpr bool BUNDLE_MODE = true;
    // The bundle listing the script bundles, and its text asset.
    static constexpr const char* CONFIG_BUNDLE = "luaconfig.ab";
    static constexpr const char* CONFIG_ASSET = "LuaConfig";

    explicit LuaLoader(AssetManager& asset);

    // Opens the bundles that the text asset "LuaConfig" of "luaconfig.ab"
    // lists, one per line, keeping those whose line begins with the prefix in
    // lower case; "luaconfig.ab" itself is released again. Without it, or
    // without "LuaConfig", no script bundle is held. A bundle already held
    // (a line given twice) is not counted again.
    void InitBundles();

    // The bytes of a script or, when its bundle or asset is missing, what
    // was looked for: "no bundle for 'Lua64/a/b'", "bundle 'lua64_x.ab' for
    // 'Lua64/x/y' is not a loaded script bundle", "no asset 'b.lua.bytes' in
    // bundle 'lua64_a.ab'", "no file 'lua64_database_item.lua.bytes' in the
    // cache". Names beginning with "database" are loose files in the cache
    // and never come from a bundle.
    platform::lua::ScriptFile ReadFile(const std::string& fileName) const;

    // Releases every script bundle held; for when the script state goes.
    void UnloadBundles();

    // "Lua32" on a device whose pointers are not 8 bytes wide, else "Lua64":
    // the compiled form differs by word size.
    const std::string& Prefix() const { return mPrefix; }
    // Held script bundles by their line in "LuaConfig".
    const std::map<std::string, AssetManager::Bundle>& Bundles() const { return mBundles; }

    // The naming rules, shared with the content pipeline that writes the files.
    static bool IsLooseFile(std::string_view fileName);
    // The cache file of a loose script: "Lua64" and "database/item" give
    // "lua64_database_item.lua.bytes". It never has a "/", so it stays in
    // the cache folder whatever the script asked for.
    static std::string LooseFileName(std::string_view prefix, std::string_view fileName);
    // The text asset of a script in its bundle: the last part of the name
    // without its extension, plus EXT ("main.lua" and "x/main" give
    // "main.lua.bytes").
    static std::string TextAssetName(std::string_view fileName);

private:
    std::string mPrefix;
    // Weak: at shutdown the asset manager may go before the script host.
    platform::Ref<AssetManager> mAsset;
    std::map<std::string, AssetManager::Bundle> mBundles;
};

}  // namespace host
