#include "platform/io/PersistentStore.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "platform/base/Log.h"

namespace host::platform {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

class PersistentStoreTest : public testing::Test {
protected:
    test::TempDir dir;
    std::string path = dir.path() + "/data/prefs.db";  // the directory does not exist yet
};

TEST_F(PersistentStoreTest, ValuesSurviveReopen) {
    {
        PersistentStore store(path);
        store.SetInt("MUSIC", 0);
        store.SetString("LANGUAGE", "Korean");
    }
    PersistentStore store(path);
    EXPECT_EQ(store.GetInt("MUSIC", 1), 0);
    EXPECT_EQ(store.GetString("LANGUAGE"), "Korean");
}

TEST_F(PersistentStoreTest, MissingKeysGiveTheDefault) {
    PersistentStore store(path);
    EXPECT_FALSE(store.HasKey("SOUND"));
    EXPECT_EQ(store.GetInt("SOUND"), 0);
    EXPECT_EQ(store.GetInt("SOUND", 1), 1);
    EXPECT_EQ(store.GetString("Version"), "");
    EXPECT_EQ(store.GetString("Version", "none"), "none");
}

TEST_F(PersistentStoreTest, LaterSetReplacesValueAndType) {
    PersistentStore store(path);
    store.SetInt("k", 5);
    store.SetString("k", "five");
    EXPECT_EQ(store.GetInt("k", -1), -1);
    EXPECT_EQ(store.GetString("k"), "five");

    store.SetInt("k", 6);
    EXPECT_EQ(store.GetString("k", "none"), "none");
    EXPECT_EQ(store.GetInt("k", -1), 6);
    EXPECT_TRUE(store.HasKey("k"));
}

TEST_F(PersistentStoreTest, IntegersKeepTheirFullRange) {
    PersistentStore store(path);
    for (int value : {0, -1, INT_MIN, INT_MAX}) {
        store.SetInt("n", value);
        EXPECT_EQ(store.GetInt("n", 42), value);
    }
}

TEST_F(PersistentStoreTest, StringsAndKeysRoundTripByteForByte) {
    const std::string strings[] = {
        "",
        "plain",
        "한국어 テキスト 🎮",
        "nul",
        std::string("nul\0inside", 10),
        "\xff\xfe\x80 not UTF-8",
        std::string(100000, 'x'),
    };
    {
        PersistentStore store(path);
        for (const auto& text : strings) store.SetString(text, text);  // each string is its own key too
    }
    PersistentStore store(path);
    for (const auto& text : strings) {
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_TRUE(store.HasKey(text));
        EXPECT_EQ(store.GetString(text, "default"), text);
    }
}

TEST_F(PersistentStoreTest, KeysAreStoredAndComparedVerbatim) {
    const std::string keys[] = {
        "MUSIC",       "music", "MUSIC ", " MUSIC", "'); DROP TABLE prefs; --", "x' OR '1'='1",
        "\" OR 1=1 --", "%",     "*",
    };
    PersistentStore store(path);
    for (int i = 0; i < static_cast<int>(std::size(keys)); ++i) store.SetInt(keys[i], i);

    store.DeleteKey("x' OR '1'='1");
    for (int i = 0; i < static_cast<int>(std::size(keys)); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(store.GetInt(keys[i], -1), keys[i] == "x' OR '1'='1" ? -1 : i);
    }
}

TEST_F(PersistentStoreTest, DeleteKeyRemovesOnlyThatKey) {
    PersistentStore store(path);
    store.SetInt("MUSIC", 0);
    store.SetString("LANGUAGE", "English");
    store.DeleteKey("MUSIC");
    store.DeleteKey("never set");
    EXPECT_FALSE(store.HasKey("MUSIC"));
    EXPECT_EQ(store.GetInt("MUSIC", 1), 1);
    EXPECT_EQ(store.GetString("LANGUAGE"), "English");
}

TEST_F(PersistentStoreTest, DeleteAllEmptiesTheStoreForGood) {
    {
        PersistentStore store(path);
        store.SetInt("MUSIC", 0);
        store.SetString("Version", "1.0.0");
        store.DeleteAll();
    }
    PersistentStore store(path);
    EXPECT_FALSE(store.HasKey("MUSIC"));
    EXPECT_FALSE(store.HasKey("Version"));
    store.SetInt("MUSIC", 1);
    EXPECT_EQ(store.GetInt("MUSIC"), 1);
}

TEST_F(PersistentStoreTest, OpenFailuresThrowNamingThePath) {
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"not a database", dir.Write("garbage.db", std::string(4096, 'g'))},
        {"a directory", dir.path()},
        {"below a file", dir.Write("file", "x") + "/prefs.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT([&] { PersistentStore store(c.path); },
                    ThrowsMessage<std::runtime_error>(HasSubstr("persistent store " + c.path + ": ")));
    }
}

TEST_F(PersistentStoreTest, DatabaseFailuresAreLoggedAndReadsGiveTheDefault) {
    PersistentStore store(path);
    store.SetInt("MUSIC", 0);

    sqlite3* raw = nullptr;
    sqlite3_open(path.c_str(), &raw);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> other(raw, &sqlite3_close);
    ASSERT_EQ(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    ScopedCapture capture;
    store.SetInt("MUSIC", 1);
    EXPECT_EQ(store.GetInt("MUSIC", 7), 7);
    const std::string locked = "persistent store " + path + ": database is locked";
    EXPECT_THAT(capture->Texts(), ElementsAre(locked, locked));

    ASSERT_EQ(sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(store.GetInt("MUSIC", 7), 0);
}

// A child process sets values and then dies without closing anything: by
// exiting at once, or by a signal. The values must be in the file.
class PersistentStoreKillTest : public PersistentStoreTest, public testing::WithParamInterface<int> {};

TEST_P(PersistentStoreKillTest, SetValuesSurviveTheProcess) {
    const int signal = GetParam();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            PersistentStore store(path);
            store.SetInt("MUSIC", 0);
            store.SetString("Version", "2.1.0");
        } catch (...) {
            _exit(2);
        }
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (signal != 0) raise(signal);
        _exit(0);
    }

    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (signal == 0)
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    else
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;

    PersistentStore store(path);
    EXPECT_EQ(store.GetInt("MUSIC", 1), 0);
    EXPECT_EQ(store.GetString("Version"), "2.1.0");
}

INSTANTIATE_TEST_SUITE_P(Endings, PersistentStoreKillTest, testing::Values(0, SIGABRT, SIGKILL),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Exit") : std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace host::platform
