#include "support/StartupBundles.h"

#include <fstream>

#include "platform/BundleWriter.h"

namespace host::test {

void WriteStartupBundles(const std::filesystem::path& cacheDir) {
    platform::BundleWriter index;
    index.AddManifest("AssetBundleManifest", platform::BundleManifest());
    platform::BundleWriter config;
    config.AddText("AssetConfig", "ui|1");
    std::filesystem::create_directories(cacheDir);
    std::ofstream(cacheDir / "index.ab", std::ios::binary) << index.Bytes();
    std::ofstream(cacheDir / "assetconfig.ab", std::ios::binary) << config.Bytes();
}

}  // namespace host::test
