#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "boot/GameManager.h"
#include "core/AppConst.h"
#include "platform/scene/Engine.h"
#include "platform/base/Log.h"
#include "support/DeviceFixture.h"
#include "util/Util.h"
#include "platform/lua/TypeBuilder.h"

namespace host {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Table = GameManager::VersionTable;

struct DecodeCase {
    const char* what;
    const char* text;
    std::vector<std::string> names;
    std::map<std::string, std::uint64_t> sizes;
};

TEST(VersionManifest, DecodeFollowsTheLineRules) {
    const DecodeCase cases[] = {
        {"empty text", "", {}, {}},
        {"trailing line feed", "a.ab|d1|10\n", {"a.ab"}, {{"a.ab", 10}}},
        {"no size", "a.ab|d1", {"a.ab"}, {}},
        {"one field is skipped", "lonely\nb.ab|d2|5", {"b.ab"}, {{"b.ab", 5}}},
        {"further fields ignored", "a.ab|d1|7|extra|more", {"a.ab"}, {{"a.ab", 7}}},
        {"blanks around the size", "a.ab|d1| 12 \n", {"a.ab"}, {{"a.ab", 12}}},
        {"empty lines", "\n\na.ab|d1|1\n\n", {"a.ab"}, {{"a.ab", 1}}},
        {"64-bit sizes", "big.ab|d|18446744073709551615", {"big.ab"}, {{"big.ab", 18446744073709551615ull}}},
        {"line order kept", "z.ab|1|1\na.ab|2|2\nm.ab|3|3", {"z.ab", "a.ab", "m.ab"},
         {{"z.ab", 1}, {"a.ab", 2}, {"m.ab", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table table;
        GameManager::DecodeVersionFile(c.text, table);
        EXPECT_EQ(table.names, c.names);
        const std::map<std::string, std::uint64_t> sizes(table.sizes.begin(), table.sizes.end());
        EXPECT_EQ(sizes, c.sizes);
        for (auto& name : c.names) EXPECT_TRUE(table.digests.contains(name));
    }
}

TEST(VersionManifest, ARepeatedNameIsLoggedAndTheLaterLineWins) {
    platform::ScopedCapture log;
    Table table;
    GameManager::DecodeVersionFile("a.ab|old|1\nb.ab|b|2\na.ab|new|3\n", table);
    EXPECT_THAT(table.names, ElementsAre("a.ab", "b.ab"));
    EXPECT_EQ(table.digests.at("a.ab"), "new");
    EXPECT_EQ(table.sizes.at("a.ab"), 3u);
    EXPECT_TRUE(log->Contains("Same key name:a.ab"));
}

TEST(VersionManifest, ASizeThatIsNotANumberIsLoggedAndCountsAsZero) {
    platform::ScopedCapture log;
    Table table;
    GameManager::DecodeVersionFile("a.ab|d|12kb\n", table);
    EXPECT_EQ(table.sizes.at("a.ab"), 0u);
    EXPECT_TRUE(log->Contains("Size \"12kb\" of a.ab is not a number; counted as 0"));
}

// The comparison is a frame task: it runs on an engine, owned by a component.
class Runner : public platform::Component {
    HOST_OBJECT(Runner, platform::Component)
};
HOST_DESCRIBE_UNREGISTERED(Runner) {}

class VersionCompare : public test::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        AppConst::AppVersion = "1.0";
        std::filesystem::create_directories(AppConst::CachePath());
    }
    void TearDown() override {
        AppConst::AppVersion.clear();
        DeviceFixture::TearDown();
    }
    void CacheFile(const std::string& name, const std::string& bytes) {
        std::ofstream(AppConst::CachePath() + name, std::ios::binary) << bytes;
    }
    std::vector<std::string> Compare(const Table& local, const std::string& remoteText) {
        Table remote;
        GameManager::DecodeVersionFile(remoteText, remote);
        std::vector<std::string> files;
        bool done = false;
        auto& runner = *engine.CreateObject("Runner").AddComponent<Runner>();
        runner.StartTask([](const Table& l, const Table& r, std::vector<std::string>& f, bool& d) -> platform::Task {
            co_await GameManager::CompareVersionFile(l, r, f);
            d = true;
        }(local, remote, files, done));
        for (int i = 0; i < 5000 && !done; ++i) {
            engine.RunFrame(0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(done);
        return files;
    }
    static std::string Line(const std::string& name, const std::string& bytes) {
        return name + "|" + Util::MD5(bytes) + "|" + std::to_string(bytes.size()) + "\n";
    }

    platform::Engine engine;
};

TEST_F(VersionCompare, MissingOrChangedFilesAreFetchedInManifestOrder) {
    CacheFile("same.ab", "same");
    CacheFile("changed.ab", "old bytes");
    const auto files = Compare({}, Line("new.ab", "n") + Line("changed.ab", "new bytes") + Line("same.ab", "same") +
                                       Line("another.ab", "a"));
    EXPECT_THAT(files, ElementsAre("new.ab", "changed.ab", "another.ab"));
}

TEST_F(VersionCompare, AFileMatchingItsDigestStaysEvenWhenTheCachedManifestDiffers) {
    CacheFile("a.ab", "bytes");
    Table local;
    GameManager::DecodeVersionFile("a.ab|0123456789abcdef0123456789abcdef|5\n", local);
    EXPECT_THAT(Compare(local, Line("a.ab", "bytes")), IsEmpty());
}

TEST_F(VersionCompare, ACachedManifestEntryEqualToTheRemoteOneSkipsTheFileUnread) {
    CacheFile("a.ab", "altered since");
    Table local;
    GameManager::DecodeVersionFile(Line("a.ab", "bytes"), local);
    EXPECT_THAT(Compare(local, Line("a.ab", "bytes")), IsEmpty());
}

TEST_F(VersionCompare, FilteredAndRefusedNamesAreNotFetched) {
    platform::ScopedCapture log;
    const auto files =
        Compare({}, Line("lua32_x.ab", "x") + Line("../up.ab", "u") + Line("/abs.ab", "a") + Line("ok.ab", "o"));
    EXPECT_THAT(files, ElementsAre("ok.ab"));
    EXPECT_THAT(log->Texts(), ElementsAre("Refused manifest name outside the cache: ../up.ab",
                                          "Refused manifest name outside the cache: /abs.ab"));
}

TEST_F(VersionCompare, AFileThatCannotBeReadIsLoggedAndFetched) {
    platform::ScopedCapture log;
    std::filesystem::create_directories(AppConst::CachePath() + "odd.ab");  // a folder where a file should be
    EXPECT_THAT(Compare({}, Line("odd.ab", "o")), ElementsAre("odd.ab"));
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_THAT(log->Lines()[0].text, testing::StartsWith("md5file() fail, error:"));
    EXPECT_THAT(log->Lines()[0].text, testing::EndsWith("; odd.ab is fetched again"));
}

TEST_F(VersionCompare, TheFilterKeepsTheScriptBundlesOfTheDevicesWordSize) {
    const struct {
        const char* name;
        bool ignoredOn64;
        bool ignoredOn32;
    } cases[] = {
        {"ui.ab", false, false},        {"luaconfig.ab", false, false}, {"lua64_main.ab", false, true},
        {"lua32_main.ab", true, false}, {"lua_other.ab", true, true},   {"Lua64_main.ab", false, false},
        {"lua", true, true},
    };
    for (int pointerSize : {8, 4}) {
        SetFacts([&](platform::DeviceFacts& f) { f.pointerSize = pointerSize; });
        for (const auto& c : cases)
            EXPECT_EQ(GameManager::FilterAssetBundle(c.name), pointerSize == 8 ? c.ignoredOn64 : c.ignoredOn32)
                << c.name << " on a " << pointerSize * 8 << "-bit device";
    }
}

TEST_F(VersionCompare, AnEmptyRemoteManifestFetchesNothing) { EXPECT_THAT(Compare({}, ""), IsEmpty()); }

}  // namespace
}  // namespace host
