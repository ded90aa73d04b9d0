#pragma once

#include <filesystem>

namespace host::test {

// Puts what a start-up reads into a cache directory: "index.ab" with an
// empty manifest, "assetconfig.ab" with a folder table, and a script bundle
// with an empty "main.lua" listed in "luaconfig.ab", so that a start-up runs
// through.
void WriteStartupBundles(const std::filesystem::path& cacheDir);

}  // namespace host::test
