#include "core/AppConst.h"

#include "core/Config.h"
#include "platform/base/Log.h"
#include "support/DeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace host {
namespace {

class AppConstTest : public test::DeviceFixture {
protected:
    void TearDown() override {
        AppConst::AppVersion.clear();
        AppConst::ConfigURI.clear();
        Config::dict.clear();
        DeviceFixture::TearDown();
    }

    void WriteKeys(const std::string& json) { std::ofstream(dataDir / "keys.json") << json; }

    std::string data() const { return dataDir.string(); }
    std::string package() const { return packageDir.string(); }
};

TEST_F(AppConstTest, LocalPathsFollowTheDeviceAndTheVersion) {
    AppConst::AppVersion = "1.4.2";
    EXPECT_EQ(AppConst::CachePath(), data() + "/cache/1.4.2/");
    EXPECT_EQ(AppConst::DataPath(), data() + "/data/");
    EXPECT_EQ(AppConst::AssetsPath(), package() + "/ab/");
    EXPECT_EQ(AppConst::SettingPath(), package() + "/Setting.xml");
    EXPECT_EQ(AppConst::ABZipPath(), package() + "/ab.zip");

    AppConst::AppVersion = "1.5.0";
    SetFacts([](platform::DeviceFacts& facts) { facts.persistentDataPath = "/other"; });
    EXPECT_EQ(AppConst::CachePath(), "/other/cache/1.5.0/");
}

TEST_F(AppConstTest, AbsentPartsCountAsEmpty) {
    EXPECT_EQ(AppConst::CachePath(), data() + "/cache//");
    EXPECT_EQ(AppConst::ConfigPath(), "//config.txt");
    EXPECT_EQ(AppConst::AssetBundleURI(), "android/");
    EXPECT_EQ(AppConst::DataURI(), "data/");
}

TEST_F(AppConstTest, ConfigPathJoinsServerAndVersion) {
    AppConst::ConfigURI = "http://config.example";
    AppConst::AppVersion = "2.0.1";
    EXPECT_EQ(AppConst::ConfigPath(), "http://config.example/2.0.1/config.txt");
}

TEST_F(AppConstTest, ContentAddressesComeFromTheConfigTable) {
    Config::Set("ASSET#http://cdn.example/res/");
    EXPECT_EQ(AppConst::AssetBundleURI(), "http://cdn.example/res/android/");
    EXPECT_EQ(AppConst::DataURI(), "http://cdn.example/res/data/");

    Config::Set("ASSET#http://cdn.example/res/\nDATA#http://data.example/x/");
    EXPECT_EQ(AppConst::DataURI(), "http://data.example/x/");

    Config::Set("ASSET#http://cdn.example/res/\nDATA#");
    EXPECT_EQ(AppConst::DataURI(), "");  // present, so used exactly
}

TEST_F(AppConstTest, Is32BitFollowsThePointerSize) {
    SetFacts([](platform::DeviceFacts& facts) { facts.pointerSize = 8; });
    EXPECT_FALSE(AppConst::Is32Bit());
    SetFacts([](platform::DeviceFacts& facts) { facts.pointerSize = 4; });
    EXPECT_TRUE(AppConst::Is32Bit());
}

bool Printable(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

TEST_F(AppConstTest, BuiltInPassPhrasesHaveTheirForm) {
    EXPECT_EQ(AppConst::KEY().size(), 33u);
    EXPECT_EQ(AppConst::NameTableKey().size(), 41u);
    EXPECT_TRUE(Printable(AppConst::KEY()));
    EXPECT_TRUE(Printable(AppConst::NameTableKey()));
}

TEST_F(AppConstTest, KeysFileOverridesWhatItGives) {
    auto builtNameTable = AppConst::NameTableKey();
    WriteKeys(R"({"content": "0123456789abcdefghijklmnopqrstuvw"})");
    EXPECT_EQ(AppConst::KEY(), "0123456789abcdefghijklmnopqrstuvw");
    EXPECT_EQ(AppConst::NameTableKey(), builtNameTable);

    WriteKeys(R"({"content": "c", "nametable": "n"})");
    EXPECT_EQ(AppConst::KEY(), "c");
    EXPECT_EQ(AppConst::NameTableKey(), "n");
}

TEST_F(AppConstTest, UnusableKeysFileFallsBackWithAWarningThatShowsNoKey) {
    auto builtContent = AppConst::KEY();
    auto builtNameTable = AppConst::NameTableKey();
    platform::ScopedCapture capture;

    WriteKeys(R"({"content": "secret-one", )");
    EXPECT_EQ(AppConst::KEY(), builtContent);
    WriteKeys(R"({"content": 7, "nametable": "secret-two"})");
    EXPECT_EQ(AppConst::KEY(), builtContent);
    EXPECT_EQ(AppConst::NameTableKey(), "secret-two");

    EXPECT_EQ(capture->Texts(),
              (std::vector<std::string>{"keys.json is not a JSON object; using the built-in keys",
                                        "keys.json: \"content\" is not a string; using the built-in key"}));
    for (const auto& text : capture->Texts()) {
        for (const auto& key : {builtContent, builtNameTable, std::string("secret")})
            EXPECT_EQ(text.find(key), std::string::npos);
    }
}

}  // namespace
}  // namespace host
