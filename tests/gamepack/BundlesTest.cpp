#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "gamepack/GamepackProcess.h"
#include "platform/BundleFile.h"

namespace host {
namespace {

using platform::AssetKind;
using platform::BundleFile;
using test::GamepackProcess;

// The first 24 bytes of a PNG of 2 x 3 pixels: signature and header chunk.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x03", 24);

class GamepackBundles : public ::testing::Test {
protected:
    GamepackProcess::Result Run(const std::string& table) {
        dir.Write("folders.txt", table);
        return GamepackProcess::Run(
            {"bundles", dir.path() + "/content", "--folders", dir.path() + "/folders.txt", "-o", out()});
    }
    std::string out() const { return dir.path() + "/bundles"; }

    test::TempDir dir;
};

TEST_F(GamepackBundles, FilesGoToTheBundlesOfTheFolderTableWithIndexAndConfig) {
    dir.Write("content/ui/home/welcome.txt", "hello");
    dir.Write("content/ui/home/badge.json", R"({"name": "Badge"})");
    dir.Write("content/ui/icons/coin.png", kPng);
    dir.Write("content/elsewhere/stray.txt", "left out");
    const auto result = Run("ui|1\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "gamepack: elsewhere/stray.txt is in no bundle of the folder table\n");

    auto ui = BundleFile::Open(out() + "/ui.ab");
    ASSERT_TRUE(ui);
    const auto* text = ui->Find("ui/home/welcome.txt", AssetKind::Text);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->bytes, "hello");
    ASSERT_TRUE(ui->Find("ui/home/badge.json", AssetKind::ObjectTemplate));
    const auto* coin = ui->Find("ui/icons/coin.png", AssetKind::Texture);
    ASSERT_TRUE(coin);
    const auto& size = std::get<platform::TextureInfo>(coin->details);
    EXPECT_EQ(size.width, 2u);
    EXPECT_EQ(size.height, 3u);

    auto index = BundleFile::Open(out() + "/index.ab");
    ASSERT_TRUE(index);
    const auto* manifest = index->Find("AssetBundleManifest", AssetKind::Manifest);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(std::get<platform::BundleManifest>(manifest->details).AllBundles(), std::vector<std::string>{"ui.ab"});

    auto config = BundleFile::Open(out() + "/assetconfig.ab");
    ASSERT_TRUE(config);
    const auto* table = config->Find("AssetConfig", AssetKind::Text);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->bytes, "ui|1\n");
}

TEST_F(GamepackBundles, UnsupportedAssetsAndBadTablesFailWithOneReason) {
    dir.Write("content/ui/sound.wav", "RIFF");
    auto result = Run("ui|1\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.OneReason()) << result.err;

    std::filesystem::remove(dir.path() + "/content/ui/sound.wav");
    dir.Write("content/ui/fake.png", "not a picture");
    result = Run("ui|1\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("ui/fake.png is not a PNG picture"), std::string::npos) << result.err;

    result = Run("ui without a mode\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.OneReason()) << result.err;
}

}  // namespace
}  // namespace host
