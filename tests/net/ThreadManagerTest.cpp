#include "net/ThreadManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/AppConst.h"
#include "core/NotiConst.h"
#include "platform/scene/Engine.h"
#include "platform/base/Log.h"
#include "support/DeviceFixture.h"
#include "support/ZipMaker.h"
#include "util/AesTool.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using test::ZipMaker;
using testing::ElementsAre;
using testing::HasSubstr;

// The worker's reports as they arrive on its thread: "U<progress>" for an
// update, "F" for the end of a whole archive, "F!" for a failed one.
class Reports {
public:
    std::function<void(const NotiData&)> Callback() {
        return [this](const NotiData& data) {
            std::lock_guard lock(mMutex);
            if (data.evName == NotiConst::EXTRACT_UPDATE) {
                std::ostringstream text;
                text << "U" << std::any_cast<float>(data.evParam);
                mSeen.push_back(text.str());
            } else {
                // "F" for a whole archive, "F!" for one that failed.
                const bool* unpacked = std::any_cast<bool>(&data.evParam);
                mSeen.push_back(data.evName != NotiConst::EXTRACT_FINISH || !unpacked ? "?" : *unpacked ? "F" : "F!");
            }
        };
    }
    std::vector<std::string> Seen() const {
        std::lock_guard lock(mMutex);
        return mSeen;
    }
    int Finishes() const {
        const auto seen = Seen();
        return static_cast<int>(std::count_if(seen.begin(), seen.end(), [](auto& s) { return s.starts_with("F"); }));
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mSeen;
};

// Polls until done() holds, for at most 5 s of real time.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ThreadManagerTest : public test::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        engine.emplace();
        manager = engine->CreateObject("Host").AddComponent<ThreadManager>();
    }
    void TearDown() override {
        engine.reset();  // joins the worker before the directories go
        DeviceFixture::TearDown();
    }

    void StartWorker() { engine->RunFrame(1.0 / 60); }

    // An ExtractFile event unpacking `items` below dataDir / folder.
    ThreadEvent FileEvent(const std::vector<ZipMaker::Item>& items, const std::string& folder) const {
        return {NotiConst::EXTRACT_FILE, {ZipMaker::Make(items), (dataDir / folder).string() + "/"}};
    }

    std::string Read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::optional<platform::Engine> engine;
    ThreadManager* manager = nullptr;
};

TEST_F(ThreadManagerTest, QueuedEventsRunInOrderAndTheLastCallbackGetsAllReports) {
    Reports first, second;
    manager->AddEvent(FileEvent({{"one.txt", "1"}}, "a"), first.Callback());
    manager->AddEvent(FileEvent({{"two.txt", "2"}, {"three.txt", "3"}}, "b"), second.Callback());
    StartWorker();
    ASSERT_TRUE(WaitFor([&] { return second.Finishes() == 2; }));

    EXPECT_THAT(first.Seen(), ElementsAre());
    const auto seen = second.Seen();
    ASSERT_THAT(seen, testing::SizeIs(5));
    EXPECT_EQ(seen[0], "U1");
    EXPECT_EQ(seen[1], "F");
    EXPECT_THAT(seen[2], testing::StartsWith("U0."));
    EXPECT_EQ(seen[3], "U1");
    EXPECT_EQ(seen[4], "F");
    EXPECT_EQ(Read(dataDir / "a/one.txt"), "1");
    EXPECT_EQ(Read(dataDir / "b/three.txt"), "3");
}

TEST_F(ThreadManagerTest, ExtractStreamRenamesByThePackageMap) {
    const std::string key = AppConst::KEY();
    std::ofstream(packageDir / "map.txt") << "lua/lua_main.ab|a1b2\r\nui/main.ab|c3d4\n\nunused.ab|zzzz\n";
    std::ofstream(packageDir / "ab.zip", std::ios::binary) << ZipMaker::Make({
        {"a1b2", AesTool::Encrypt("scripts", key)},
        {"c3d4", AesTool::Encrypt("ui", key)},
        {"version.txt", "manifest"},
    });
    Reports reports;
    manager->AddEvent({NotiConst::EXTRACT_STREAM, {std::string("ab.zip"), (dataDir / "cache").string() + "/"}},
                      reports.Callback());
    StartWorker();
    ASSERT_TRUE(WaitFor([&] { return reports.Finishes() == 1; }));

    EXPECT_EQ(Read(dataDir / "cache/lua/lua_main.ab"), "scripts");
    EXPECT_EQ(Read(dataDir / "cache/ui/main.ab"), "ui");
    EXPECT_EQ(Read(dataDir / "cache/version.txt"), "manifest");
    const auto seen = reports.Seen();
    ASSERT_THAT(seen, testing::SizeIs(4));
    EXPECT_EQ(seen[2], "U1");
    EXPECT_EQ(seen[3], "F");
}

TEST_F(ThreadManagerTest, FailuresAreLoggedAndStillFinish) {
    const std::string archive = ZipMaker::Make({{"a.txt", "a"}});
    const struct {
        const char* what;
        const char* map;  // none: no map.txt
        std::string zip;
        const char* path;
        const char* message;
    } cases[] = {
        {"map line without a bar", "a.txt|b.txt\nbroken line\n", archive, "ab.zip", "map.txt line 2 has no '|'"},
        {"no map", nullptr, archive, "ab.zip", "package file not found: map.txt"},
        {"no archive", "", "", "missing.zip", "missing.zip"},
        {"not an archive", "", "not a zip", "ab.zip", "Not a zip archive"},
        {"archive outside the package", "", archive, "../ab.zip", "path leaves the package: ../ab.zip"},
    };
    StartWorker();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(packageDir);
        fs::create_directories(packageDir);
        if (c.map) std::ofstream(packageDir / "map.txt") << c.map;
        if (!c.zip.empty()) std::ofstream(packageDir / "ab.zip", std::ios::binary) << c.zip;
        std::ofstream(dir / "ab.zip", std::ios::binary) << archive;  // beside the package

        platform::ScopedCapture log;
        Reports reports;
        manager->AddEvent({NotiConst::EXTRACT_STREAM, {std::string(c.path), (dataDir / "cache").string() + "/"}},
                          reports.Callback());
        ASSERT_TRUE(WaitFor([&] { return reports.Finishes() == 1; }));
        EXPECT_THAT(reports.Seen(), ElementsAre("F!")) << "the finish says the archive failed";
        ASSERT_EQ(log->Lines().size(), 1u);
        EXPECT_EQ(log->Lines()[0].level, platform::LogLevel::Error);
        EXPECT_THAT(log->Lines()[0].text, HasSubstr("ExtractStream failed: "));
        EXPECT_THAT(log->Lines()[0].text, HasSubstr(c.message));
        EXPECT_FALSE(fs::exists(dataDir / "cache/a.txt"));
    }
}

TEST_F(ThreadManagerTest, OtherKeysAreTakenAndIgnored) {
    Reports reports;
    manager->AddEvent({"Unknown", {}}, reports.Callback());
    manager->AddEvent({NotiConst::EXTRACT_FINISH, {}}, reports.Callback());
    manager->AddEvent(FileEvent({{"a.txt", "a"}}, "a"), reports.Callback());
    StartWorker();
    ASSERT_TRUE(WaitFor([&] { return reports.Finishes() == 1; }));
    EXPECT_THAT(reports.Seen(), ElementsAre("U1", "F"));
}

TEST_F(ThreadManagerTest, DestroyWhileIdleEndsTheWorker) {
    StartWorker();
    engine->Destroy(*manager);
    engine->RunFrame(1.0 / 60);
    EXPECT_TRUE(engine->Roots()[0]->GetComponents<ThreadManager>().empty());
}

TEST_F(ThreadManagerTest, DestroyWhileBusyFinishesTheArchiveFirst) {
    std::vector<ZipMaker::Item> items;
    for (int i = 0; i < 50; ++i) items.push_back({std::to_string(i) + ".txt", std::string(100000, 'x')});
    // The first report holds the worker until the test is about to destroy
    // the manager, so that the destroy meets an unpacking in progress.
    std::atomic<bool> started{false}, release{false};
    Reports reports;
    auto record = reports.Callback();
    manager->AddEvent(FileEvent(items, "busy"), [&](const NotiData& data) {
        record(data);
        if (!started.exchange(true)) WaitFor([&] { return release.load(); });
    });
    StartWorker();
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    release = true;
    engine->Destroy(*manager);
    engine->RunFrame(1.0 / 60);

    const auto seen = reports.Seen();
    ASSERT_THAT(seen, testing::SizeIs(items.size() + 1));
    EXPECT_EQ(seen.back(), "F");
    for (const auto& item : items) EXPECT_TRUE(fs::exists(dataDir / "busy" / item.name)) << item.name;
}

}  // namespace
}  // namespace host
