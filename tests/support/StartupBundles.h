#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace host::test {

// Lua sources keyed by the name the script state asks for: "main.lua", or
// "ui/panel" for require "ui.panel".
using Scripts = std::map<std::string, std::string>;

// Puts what a start-up reads into a cache directory: "index.ab" with an
// empty manifest, "assetconfig.ab" with a folder table, and script bundles
// named and listed in "luaconfig.ab" as the content pipeline does it; by
// default an empty "main.lua", so that a start-up runs through.
void WriteStartupBundles(const std::filesystem::path& cacheDir, const Scripts& scripts = {{"main.lua", ""}});

}  // namespace host::test
