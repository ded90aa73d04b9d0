#pragma once

#include <filesystem>

namespace host::test {

// Puts the two bundles the asset manager reads at start-up into a cache
// directory: "index.ab" with an empty manifest and "assetconfig.ab" with a
// one-line folder table, so that a start-up runs through.
void WriteStartupBundles(const std::filesystem::path& cacheDir);

}  // namespace host::test
