#include "util/Zip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/AppConst.h"
#include "platform/base/Log.h"
#include "support/DeviceFixture.h"
#include "support/ZipMaker.h"
#include "util/AesTool.h"
#include "util/CipherError.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using platform::ZipReader;
using test::ZipMaker;
using testing::ElementsAre;
using testing::HasSubstr;
using Method = ZipMaker::Method;

std::string Enciphered(const std::string& plain) { return AesTool::Encrypt(plain, AppConst::KEY()); }

class ZipTest : public test::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        dest = dataDir / "cache";
        fs::create_directories(dest);
    }

    // Unpacks the archive into dest, keeping the progress reports.
    void Unzip(const std::vector<ZipMaker::Item>& items, const std::map<std::string, std::string>& map = {}) {
        auto stream = ZipReader::OpenBytes(ZipMaker::Make(items));
        Zip::UnZipDirectory(stream, dest.string() + "/", map, [&](float p) { progress.push_back(p); }, 2048);
    }

    std::string Read(const std::string& name) const {
        std::ifstream in(dest / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Every file below dest, relative to it.
    std::set<std::string> Files() const {
        std::set<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dest))
            if (!e.is_directory()) files.insert(fs::relative(e.path(), dest).string());
        return files;
    }

    fs::path dest;
    std::vector<float> progress;
};

TEST_F(ZipTest, TextIsWrittenAsItIsAndEverythingElseDeciphered) {
    const std::string big(3 * 1024 * 1024 + 5, 'q');  // spans several copy buffers
    const std::string cipherText = Enciphered("stays enciphered");
    Unzip({{"version.txt", "a|1|2\n", Method::Store},
           {"enciphered.txt", cipherText},
           {"ui/main.ab", Enciphered("bundle bytes")},
           {"big.ab", Enciphered(big), Method::Store},
           {"empty.ab", Enciphered("")}});
    EXPECT_EQ(Read("version.txt"), "a|1|2\n");
    EXPECT_EQ(Read("enciphered.txt"), cipherText) << "the name decides, not the content";
    EXPECT_EQ(Read("ui/main.ab"), "bundle bytes");
    EXPECT_EQ(Read("big.ab"), big);
    EXPECT_EQ(Read("empty.ab"), "");
    EXPECT_EQ(Files(), (std::set<std::string>{"version.txt", "enciphered.txt", "ui/main.ab", "big.ab", "empty.ab"}))
        << "no temporary files are left";
}

TEST_F(ZipTest, NamesAreMappedAndBackslashesReadAsSlashes) {
    Unzip({{"a1b2c3", Enciphered("mapped")},
           {"ui\\left.ab", Enciphered("left")},
           {"x\\y.txt", "mapped after the backslashes"},
           {"kept.txt", "not in the map"}},
          {{"a1b2c3", "lua/lua_main.ab"}, {"x/y.txt", "z.txt"}, {"unused", "never.txt"}});
    EXPECT_EQ(Read("lua/lua_main.ab"), "mapped");
    EXPECT_EQ(Read("ui/left.ab"), "left");
    EXPECT_EQ(Read("z.txt"), "mapped after the backslashes");
    EXPECT_EQ(Read("kept.txt"), "not in the map");
    EXPECT_EQ(Files(), (std::set<std::string>{"lua/lua_main.ab", "ui/left.ab", "z.txt", "kept.txt"}));
}

TEST_F(ZipTest, ScriptsOfTheOtherWordSizeAreSkippedWithoutProgress) {
    const struct {
        int pointerSize;
        std::set<std::string> written;
    } cases[] = {
        {8, {"lua64/a.ab", "lua64/m.ab", "lua/b.ab", "luax.ab"}},
        {4, {"lua32/a.ab", "lua32/m.ab", "lua/b.ab", "luax.ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointerSize);
        fs::remove_all(dest);
        progress.clear();
        SetFacts([&](platform::DeviceFacts& facts) { facts.pointerSize = c.pointerSize; });
        Unzip({{"lua32/a.ab", Enciphered("32")},
               {"lua64/a.ab", Enciphered("64")},
               {"m32", Enciphered("32")},
               {"m64", Enciphered("64")},
               {"lua/b.ab", Enciphered("any")},
               {"luax.ab", Enciphered("any")}},
              {{"m32", "lua32/m.ab"}, {"m64", "lua64/m.ab"}});
        EXPECT_EQ(Files(), c.written);
        EXPECT_EQ(progress.size(), 4u) << "skipped entries report nothing";
        EXPECT_EQ(progress.back(), 1.0f);
    }
}

TEST_F(ZipTest, FolderEntriesOnlyReportProgress) {
    Unzip({{"ui/", "", Method::Store}, {"sound\\", "", Method::Store}, {"ui/a.txt", "a"}});
    EXPECT_EQ(Files(), std::set<std::string>{"ui/a.txt"});
    EXPECT_FALSE(fs::exists(dest / "sound"));
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_LT(progress[0], progress[1]);
    EXPECT_LT(progress[1], progress[2]);
}

TEST_F(ZipTest, AnEntryOfCompressedSizeZeroEndsTheUnpacking) {
    Unzip({{"first.txt", "1"},
           {"deflated-empty.txt", ""},
           {"stored-empty.txt", "", Method::Store},
           {"after.txt", "never written"}});
    EXPECT_EQ(Files(), (std::set<std::string>{"first.txt", "deflated-empty.txt"}));
    EXPECT_EQ(progress.size(), 2u);
    EXPECT_LT(progress.back(), 1.0f);
}

TEST_F(ZipTest, ProgressGrowsAndReachesOneOnlyAfterTheLastEntry) {
    std::vector<ZipMaker::Item> items;
    for (int i = 0; i < 20; ++i) items.push_back({std::to_string(i) + ".txt", std::string(1000 + i, 'x')});
    Unzip(items);
    ASSERT_EQ(progress.size(), items.size());
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_LT(progress[i - 1], progress[i]);
    EXPECT_GT(progress.front(), 0.0f);
    EXPECT_LT(progress[progress.size() - 2], 1.0f);
    EXPECT_EQ(progress.back(), 1.0f);
}

TEST_F(ZipTest, NamesThatLeaveTheDestinationAreRefused) {
    const struct {
        std::string entry;
        const char* mappedTo = nullptr;  // the name in the map, if any
    } cases[] = {
        {"../evil.txt"},
        {"a/../../evil.txt"},
        {"..\\evil.txt"},
        {"a\\..\\..\\evil.txt"},
        {"/tmp/evil.txt"},
        {"a//evil.txt"},
        {"./evil.txt"},
        {"a/./evil.txt"},
        {".."},
        {"innocent.txt", "../evil.txt"},
        {"innocent.txt", "/evil.txt"},
        {"innocent.txt", "dir/"},
        {"innocent.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry + (c.mappedTo ? std::string(" mapped to ") + c.mappedTo : ""));
        fs::remove_all(dest / "inside");
        fs::create_directories(dest / "inside");
        platform::ScopedCapture log;
        std::map<std::string, std::string> map;
        if (c.mappedTo) map[c.entry] = c.mappedTo;
        auto stream = ZipReader::OpenBytes(ZipMaker::Make({{c.entry, "evil"}, {"after.txt", "still written"}}));
        std::vector<float> reports;
        const auto report = [&](float p) { reports.push_back(p); };
        Zip::UnZipDirectory(stream, (dest / "inside").string() + "/", map, report, 2048);

        ASSERT_EQ(log->Lines().size(), 1u);
        EXPECT_EQ(log->Lines()[0].level, platform::LogLevel::Error);
        EXPECT_THAT(log->Lines()[0].text, HasSubstr("Refused zip entry \"" + c.entry + "\""));
        EXPECT_EQ(Read("inside/after.txt"), "still written");
        EXPECT_THAT(reports, ElementsAre(1.0f)) << "only the written entry reports";
        std::set<std::string> written;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (!e.is_directory()) written.insert(fs::relative(e.path(), dir).string());
        EXPECT_EQ(written, (std::set<std::string>{"data/cache/inside/after.txt"}));
    }
}

TEST_F(ZipTest, ExistingFilesAreReplaced) {
    fs::create_directories(dest / "ui");
    std::ofstream(dest / "ui/a.ab") << "an older and longer version of the file";
    Unzip({{"ui/a.ab", Enciphered("new")}});
    EXPECT_EQ(Read("ui/a.ab"), "new");
}

TEST_F(ZipTest, AFailedEntryLeavesTheOldFileAndNoPartialOne) {
    const std::string stored = Enciphered(std::string(100000, 'n'));
    auto archive = ZipMaker::Make({{"done.txt", "done"}, {"ui/a.ab", stored, Method::Store}});
    const struct {
        const char* what;
        std::string archive;
    } cases[] = {
        {"CRC mismatch", [&] {
             auto damaged = archive;
             damaged[damaged.find(stored) + stored.size() / 2] ^= 1;
             return damaged;
         }()},
        {"not a whole cipher text", ZipMaker::Make({{"done.txt", "done"}, {"ui/a.ab", stored.substr(0, 99990)}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dest);
        fs::create_directories(dest / "ui");
        std::ofstream(dest / "ui/a.ab") << "old";
        auto stream = ZipReader::OpenBytes(c.archive);
        EXPECT_ANY_THROW(Zip::UnZipDirectory(stream, dest.string() + "/", {}, [](float) {}, 2048));
        EXPECT_EQ(Read("ui/a.ab"), "old");
        EXPECT_EQ(Files(), (std::set<std::string>{"done.txt", "ui/a.ab"}));
    }
}

TEST_F(ZipTest, ErrorsAreTyped) {
    auto stream = ZipReader::OpenBytes(ZipMaker::Make({{"a.ab", "not enciphered at all"}}));
    EXPECT_THROW(Zip::UnZipDirectory(stream, dest.string() + "/", {}, [](float) {}, 2048), CipherError);
}

}  // namespace
}  // namespace host
