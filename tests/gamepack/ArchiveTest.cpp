#include "support/TestSupport.h"
#include "core/AppConst.h"
#include "support/ChildProcess.h"
#include "util/AesTool.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;
using test::GamepackProcess;

struct Entry {
    std::string name;
    zip_uint64_t compressedSize = 0;
    std::string bytes;
};

// Every entry of an archive, in archive order, read with libzip.
std::vector<Entry> ReadArchive(const std::string& path) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) throw std::runtime_error("cannot open " + path);
    std::vector<Entry> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        Entry entry{stat.name, stat.comp_size, std::string(stat.size, '\0')};
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        if (!file || zip_fread(file, entry.bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
            throw std::runtime_error("cannot read " + entry.name);
        zip_fclose(file);
        entries.push_back(std::move(entry));
    }
    zip_discard(archive);
    return entries;
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::map<std::string, std::string> ReadMap(const fs::path& path) {
    std::map<std::string, std::string> archiveToCache;
    std::istringstream lines(Contents(path));
    for (std::string line; std::getline(lines, line);) {
        const auto bar = line.find('|');
        archiveToCache[line.substr(bar + 1)] = line.substr(0, bar);
    }
    return archiveToCache;
}

class GamepackArchive : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937 generator(7);
        std::string random(1000, '\0');
        for (auto& b : random) b = static_cast<char>(generator());
        files = {
            {"UPPER.TXT", "only a lower-case .txt is plain"},
            {"a.ab", random},
            {"dir/b.ab", "sixteen bytes!!!"},
            {"dir/deep/c.lua", "return 1"},
            {"empty.ab", ""},
            {"empty.txt", ""},
            {"notes.txt", "plain text\n"},
            {"version.txt", "a.ab|0123|1000\n"},
        };
        for (const auto& [name, bytes] : files) dir.Write("content/" + name, bytes);
        keyFile = dir.Write("key.txt", passPhrase + "\n");
        fs::create_directories(out());
    }

    std::string content() const { return dir.path() + "/content"; }
    std::string out() const { return dir.path() + "/out"; }

    // Each entry restored as the host restores it: renamed by the map,
    // deciphered unless its cache name ends in ".txt".
    void ExpectRestores(const std::vector<Entry>& entries, const std::map<std::string, std::string>& archiveToCache,
                        const std::string& phrase) {
        ASSERT_EQ(entries.size(), files.size());
        for (const auto& entry : entries) {
            SCOPED_TRACE(entry.name);
            EXPECT_GT(entry.compressedSize, 0u);
            ASSERT_TRUE(archiveToCache.contains(entry.name));
            const auto& name = archiveToCache.at(entry.name);
            ASSERT_TRUE(files.contains(name));
            if (name.ends_with(".txt"))
                EXPECT_EQ(entry.bytes, files.at(name));
            else
                EXPECT_EQ(AesTool::Decrypt(entry.bytes, phrase), files.at(name));
        }
    }

    const std::string passPhrase = "a test pass phrase, not the build";
    test::TempDir dir;
    std::map<std::string, std::string> files;
    std::string keyFile;
};

TEST_F(GamepackArchive, PacksUnderTheCacheNames) {
    const auto result = GamepackProcess::Run({"archive", content(), "-o", out() + "/ab.zip", "--key-file", keyFile});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");

    std::string expectedMap;
    for (const auto& [name, bytes] : files) expectedMap += (expectedMap.empty() ? "" : "\n") + name + "|" + name;
    EXPECT_EQ(Contents(out() + "/map.txt"), expectedMap);

    const auto entries = ReadArchive(out() + "/ab.zip");
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.name);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    ExpectRestores(entries, ReadMap(out() + "/map.txt"), passPhrase);
}

TEST_F(GamepackArchive, TheSameContentGivesTheSameBytesWhenAndWhereverPacked) {
    const std::vector<std::string> pack{"archive", content(), "-o", out() + "/ab.zip", "--key-file", keyFile};
    ASSERT_EQ(GamepackProcess::Run(pack).status, 0);
    const std::string first = Contents(out() + "/ab.zip");
    // Later, with the files touched since and in another time zone.
    for (const auto& [name, bytes] : files)
        fs::last_write_time(content() + "/" + name, fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    setenv("TZ", "Pacific/Kiritimati", 1);
    const auto repacked = GamepackProcess::Run(pack);
    unsetenv("TZ");
    ASSERT_EQ(repacked.status, 0) << repacked.err;
    EXPECT_TRUE(Contents(out() + "/ab.zip") == first);
}

TEST_F(GamepackArchive, RenamedEntriesNeedTheMap) {
    const std::vector<std::string> args = {"archive", content(), "-o", out() + "/ab.zip", "--rename",
                                           "--map", dir.path() + "/names.txt", "--key-file", keyFile};
    ASSERT_EQ(GamepackProcess::Run(args).status, 0);
    const auto map = Contents(dir.path() + "/names.txt");
    EXPECT_FALSE(fs::exists(out() + "/map.txt"));

    const auto archiveToCache = ReadMap(dir.path() + "/names.txt");
    ASSERT_EQ(archiveToCache.size(), files.size());
    for (const auto& [archived, cached] : archiveToCache) {
        EXPECT_EQ(archived.size(), 32u);
        EXPECT_EQ(archived.find_first_not_of("0123456789abcdef"), std::string::npos) << archived;
        EXPECT_EQ(files.count(archived), 0u);
    }
    ExpectRestores(ReadArchive(out() + "/ab.zip"), archiveToCache, passPhrase);

    ASSERT_EQ(GamepackProcess::Run(args).status, 0);
    EXPECT_EQ(Contents(dir.path() + "/names.txt"), map) << "the names are the same in every run";
}

TEST_F(GamepackArchive, EnciphersWithTheBuildPassPhraseByDefault) {
    ASSERT_EQ(GamepackProcess::Run({"archive", content(), "-o", out() + "/ab.zip"}).status, 0);
    ExpectRestores(ReadArchive(out() + "/ab.zip"), ReadMap(out() + "/map.txt"), AppConst::KEY());
}

TEST_F(GamepackArchive, LeavesItsOutputsOutOfTheFolder) {
    const std::vector<std::string> args = {"archive", content(), "-o", content() + "/ab.zip", "--key-file", keyFile};
    ASSERT_EQ(GamepackProcess::Run(args).status, 0);
    ASSERT_EQ(GamepackProcess::Run(args).status, 0);
    ExpectRestores(ReadArchive(content() + "/ab.zip"), ReadMap(content() + "/map.txt"), passPhrase);
}

TEST_F(GamepackArchive, RefusesBadPassPhrasesWithoutShowingThem) {
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"two lines", "secret one\nsecret two\n"},
        {"a control character", "secret\x01phrase"},
        {"not ASCII", "secret phr\xc3\xa4se"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        const auto file = dir.Write("bad-key.txt", text);
        const auto result = GamepackProcess::Run({"archive", content(), "-o", out() + "/ab.zip", "--key-file", file});
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.OneReason()) << result.err;
        EXPECT_EQ(result.err.find("secret"), std::string::npos);
        EXPECT_FALSE(fs::exists(out() + "/ab.zip"));
    }
}

TEST_F(GamepackArchive, ReportsWhatItCannotDo) {
    fs::create_directories(dir.path() + "/nothing");
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"an empty folder", {"archive", dir.path() + "/nothing", "-o", out() + "/ab.zip"}},
        {"an archive folder that is missing", {"archive", content(), "-o", dir.path() + "/no/ab.zip"}},
        {"a map folder that is missing",
         {"archive", content(), "-o", out() + "/ab.zip", "--map", dir.path() + "/no/map.txt"}},
    };
    for (const auto& [what, args] : cases) {
        SCOPED_TRACE(what);
        const auto result = GamepackProcess::Run(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.OneReason()) << result.err;
    }
}

}  // namespace
}  // namespace host
