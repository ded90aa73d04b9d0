#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "support/BootFlowFixture.h"
#include "boot/GameManager.h"
#include "core/AppFacade.h"
#include "net/ThreadManager.h"
#include "core/AppConst.h"
#include "platform/io/PersistentStore.h"
#include "util/Util.h"

namespace host::test {
namespace {

using Behaviour = TestHttpServer::Behaviour;

class BootFlow : public BootFlowFixture {};

TEST_F(BootFlow, NothingChangedStartsUpAfterTheTwoChecksAndWritesNothing) {
    const Files bundles{{"ui.ab", "user interface"}, {"lua64_main.ab", "scripts"}};
    const Files data{{"items.json", "[1, 2]"}};
    Publish("android", bundles);
    Publish("data", data);
    Cache("version.txt", bundles);
    Cache("xversion.txt", data);
    const auto before = std::filesystem::last_write_time(CachePath() / "version.txt");
    Start();
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_EQ(Fetches("/config/1.0/config.txt").size(), 1u);
    EXPECT_EQ(Fetches("/content/android/version.txt").size(), 1u);
    EXPECT_EQ(Fetches("/content/data/xversion.txt").size(), 1u);
    EXPECT_EQ(server->Requests().size(), 3u) << "no file is fetched";
    EXPECT_EQ(std::filesystem::last_write_time(CachePath() / "version.txt"), before);
    EXPECT_TRUE((*log)->Contains("Check version finish..."));
    EXPECT_EQ(ScreenText(), "(no preload screen)") << "Startup removes the preload screen";
}

TEST_F(BootFlow, OnlyChangedDataIsFetchedAndBothManifestsAreStored) {
    const Files bundles{{"ui.ab", "user interface"}};
    Publish("android", bundles);
    Publish("data", {{"items.json", "new items"}, {"motd.txt", "hello"}});
    Cache("version.txt", bundles);
    Cache("xversion.txt", {{"items.json", "old items"}, {"motd.txt", "hello"}});
    Start();
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_TRUE(Fetches("/content/android/ui.ab").empty());
    EXPECT_EQ(Fetches("/content/data/items.json").size(), 1u);
    EXPECT_TRUE(Fetches("/content/data/motd.txt").empty());
    EXPECT_EQ(CachedFile("items.json"), "new items");
    EXPECT_EQ(CachedFile("version.txt"), Manifest(bundles)) << "rewritten with the received text";
    EXPECT_EQ(CachedFile("xversion.txt"), Manifest({{"items.json", "new items"}, {"motd.txt", "hello"}}));
}

TEST_F(BootFlow, ABundleThatFailsTwiceIsFetchedThreeTimesEachWithItsOwnStamp) {
    Publish("android", {{"ui.ab", std::string(5000, 'u')}});
    server->Script("/content/android/ui.ab", {Behaviour::Fail(500), Behaviour::Reset()});
    Start();
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    const auto fetches = Fetches("/content/android/ui.ab");
    ASSERT_EQ(fetches.size(), 3u);
    std::set<std::string> stamps;
    for (auto& f : fetches) stamps.insert(f.query);
    EXPECT_EQ(stamps.size(), 3u);
    EXPECT_GE(fetches[1].time - fetches[0].time, std::chrono::milliseconds(0));
    EXPECT_EQ(std::count(Shown().begin(), Shown().end(), "Failed to update: ui.ab... 0%"), 2);
    EXPECT_EQ(CachedFile("ui.ab"), std::string(5000, 'u'));
    EXPECT_FALSE(std::filesystem::exists(CachePath() / "ui.ab.download"));
}

TEST_F(BootFlow, ACorruptDownloadIsRetriedAndNeverReplacesTheCachedFile) {
    Publish("android", {{"ui.ab", "the right bytes"}});
    server->Script("/content/android/ui.ab", {Behaviour::Bytes("the wrong bytes")});
    Start();
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_EQ(Fetches("/content/android/ui.ab").size(), 2u);
    EXPECT_EQ(CachedFile("ui.ab"), "the right bytes");
}

TEST_F(BootFlow, AFailingManifestIsRetriedEveryThreeSecondsWithItsTextOnScreen) {
    server->Script("/content/android/version.txt",
                   {Behaviour::Fail(503), Behaviour::Fail(503), Behaviour::Fail(503), Behaviour::Fail(503)});
    Start();
    const std::string failure = "Failed to check game version: HTTP error 503... 0%";
    ASSERT_TRUE(RunUntil([&] { return ScreenText() == failure; }));
    EXPECT_FLOAT_EQ(ScreenProgress(), 0);
    const double failedAt = engine->Time().time;
    const size_t attempts = Fetches("/content/android/version.txt").size();
    ASSERT_TRUE(RunUntil([&] { return Fetches("/content/android/version.txt").size() > attempts; }));
    const double waited = engine->Time().time - failedAt;
    EXPECT_GE(waited, 3.0);
    EXPECT_LE(waited, 3.0 + 4 * kFrame);
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_EQ(Fetches("/content/android/version.txt").size(), 5u);
}

// One check serves both manifests: each must keep its own address, log lines
// and screen texts, and a failed manifest of either kind starts the whole
// check over from the bundle manifest.
TEST_F(BootFlow, EachManifestFailsAndUpdatesWithItsOwnTexts) {
    struct Case {
        std::string folder, manifest, file;
        std::string checkLog, failureLog, failureShown, updating;
    };
    const Case cases[] = {
        {"android", "version.txt", "ui.ab", "check game version: ", "Failed to load version file: ",
         "Failed to check game version: HTTP error 503... 0%", "Update file... 0%"},
        {"data", "xversion.txt", "items.json", "check data version: ", "Failed to load data version file: ",
         "Failed to check config version:HTTP error 503... 0%", "Update config... 0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        server = std::make_unique<TestHttpServer>(site.string());
        UseServer(server->Url(""));
        Publish("android", {});
        Publish("data", {});
        Publish(c.folder, {{c.file, "new bytes"}});
        const std::string folder = "/content/" + c.folder + "/";
        server->Script(folder + c.manifest, {Behaviour::Fail(503)});
        server->Script(folder + c.file, {Behaviour::Fail(500)});
        Start();
        ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));

        EXPECT_EQ(Fetches("/content/android/version.txt").size(), 2u);
        EXPECT_EQ(Fetches("/content/data/xversion.txt").size(), c.folder == "data" ? 2u : 1u);
        EXPECT_EQ(Fetches(folder + c.file).size(), 2u);
        EXPECT_EQ(CachedFile(c.file), "new bytes");
        EXPECT_EQ(CachedFile(c.manifest), Manifest({{c.file, "new bytes"}}));

        const std::string url = server->Url(folder + c.manifest) + "?r=";
        bool checkLogged = false, failureLogged = false;
        for (auto& line : (*log)->Lines()) {
            checkLogged |= line.level == platform::LogLevel::Info && line.text.starts_with(c.checkLog + url);
            failureLogged |= line.level == platform::LogLevel::Error && line.text.starts_with(c.failureLog + url) &&
                             line.text.ends_with("\nHTTP error 503");
        }
        EXPECT_TRUE(checkLogged);
        EXPECT_TRUE(failureLogged);

        // The screen's texts, in this order, with anything in between.
        const std::vector<std::string> expected = {
            "Check game version... 100%", c.failureShown, "Check game version... 100%",
            "Check config version... 100%", c.updating, "Failed to update: " + c.file + "... 0%",
            "Update complete... 100%"};
        auto next = Shown().begin();
        for (const std::string& text : expected) {
            next = std::find(next, Shown().end(), text);
            ASSERT_NE(next, Shown().end()) << "not shown in order: " << text;
        }
    }
}

// A manifest that cannot be fetched because of the config's address setting
// says which setting, on every retry.
TEST_F(BootFlow, AFailedManifestNamesAMissingOrMalformedAddressSetting) {
    struct Case {
        std::string config, failure, named;
    };
    const std::vector<Case> cases{
        {"", "Failed to load version file: ", "(config.txt has no \"ASSET\": the content server's address"},
        {"ASSET#" + base + "/content", "Failed to load version file: ",
         "(\"ASSET\" in config.txt does not end in \"/\": \"" + base + "/content\")"},
        {ContentConfig("DATA#" + base + "/nowhere\n"), "Failed to load data version file: ",
         "(\"DATA\" in config.txt does not end in \"/\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        WriteConfig(c.config);
        Start();
        const auto named = [&] {
            for (const auto& line : (*log)->Texts())
                if (line.starts_with(c.failure) && line.find(c.named) != std::string::npos) return true;
            return false;
        };
        EXPECT_TRUE(RunUntil(named, 100));
        EXPECT_FALSE(StartedUp());
    }
}

TEST_F(BootFlow, TheConfigStepRetriesEveryThreeSeconds) {
    server->Script("/config/1.0/config.txt", {Behaviour::Fail(404), Behaviour::Fail(404)});
    Start();
    ASSERT_TRUE(RunUntil([&] { return Fetches("/config/1.0/config.txt").size() == 2; }));
    EXPECT_EQ(ScreenText(), "Loading config file... 0%") << "the text stays while it retries";
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    const auto fetches = Fetches("/config/1.0/config.txt");
    ASSERT_EQ(fetches.size(), 3u);
    EXPECT_NE(fetches[0].query, fetches[1].query);
}

TEST_F(BootFlow, ABuildAboveTheClientsStopsWithTheUpdateText) {
    WriteConfig(ContentConfig("BUILD#11\n"));
    Start();
    ASSERT_TRUE(RunUntil([&] { return ScreenText() == "Your client version is too low, please update!"; }));
    RunUntil([] { return false; }, 40);
    EXPECT_FLOAT_EQ(ScreenProgress(), 0);
    EXPECT_TRUE(Fetches("/content/android/version.txt").empty());
    EXPECT_FALSE(StartedUp());
}

TEST_F(BootFlow, ABuildEqualToTheClientsOrNotANumberContinues) {
    for (const char* build : {"BUILD#10\n", "BUILD#ten\n"}) {
        WriteConfig(ContentConfig(build));
        Start();
        EXPECT_TRUE(RunUntil([&] { return StartedUp(); })) << build;
    }
}

TEST_F(BootFlow, VerifyGoesStraightToStartup) {
    WriteConfig(ContentConfig("VERIFY#1\n"));
    Pack({{"ui.ab", "packaged"}});
    Start(false);
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_EQ(server->Requests().size(), 1u) << "only the config";
    EXPECT_FALSE(std::filesystem::exists(CachePath() / "ui.ab")) << "no extraction";
}

TEST_F(BootFlow, LoggerZeroSilencesInformationLinesOnly) {
    WriteConfig(ContentConfig("LOGGER#0\n"));
    Publish("android", {{"ui.ab", "x"}});
    server->Script("/content/android/ui.ab", {Behaviour::Fail(500)});
    Start();
    ASSERT_TRUE(RunUntil([&] { return Fetches("/content/android/ui.ab").size() == 2; }));
    for (auto& line : (*log)->Lines()) {
        if (line.level != platform::LogLevel::Info) continue;
        EXPECT_FALSE(line.text.starts_with("check game version: ")) << line.text;
        EXPECT_FALSE(line.text.starts_with("Update file: ")) << line.text;
    }
    bool failureLogged = false;
    for (auto& line : (*log)->Lines())
        failureLogged |= line.level == platform::LogLevel::Error && line.text.starts_with("Failed to load '");
    EXPECT_TRUE(failureLogged);
}

TEST_F(BootFlow, AKoreanDeviceUsesServer2) {
    WriteSetting("version=\"1.0\" build=\"10\" server=\"http://127.0.0.1:9/none\" server2=\"" +
                 server->Url("/config") + "\"");
    SetFacts([](platform::DeviceFacts& facts) { facts.systemLanguage = "Korean"; });
    Start();
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_EQ(AppConst::ConfigURI, server->Url("/config"));
}

TEST_F(BootFlow, AKoreanDeviceWithoutServer2HasAnEmptyConfigAddress) {
    SetFacts([](platform::DeviceFacts& facts) { facts.systemLanguage = "Korean"; });
    Start();
    RunUntil([] { return false; }, 8);
    EXPECT_EQ(AppConst::ConfigURI, "");
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(BootFlow, AnInterruptedUpdateResumesWithOnlyTheRest) {
    const Files bundles{{"a.ab", "first"}, {"b.ab", "second"}, {"c.ab", "third"}};
    Publish("android", bundles);
    server->Script("/content/android/b.ab", std::vector<Behaviour>(50, Behaviour::Fail(500)));
    Start();
    ASSERT_TRUE(RunUntil([&] { return Fetches("/content/android/b.ab").size() >= 2; }));
    Stop();  // the process is killed during the update
    EXPECT_EQ(CachedFile("a.ab"), "first");
    EXPECT_EQ(CachedFile("version.txt"), "(missing)") << "stored only once every bundle is in";

    server = std::make_unique<TestHttpServer>(site.string());
    UseServer(server->Url(""));
    Start();
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_TRUE(Fetches("/content/android/a.ab").empty());
    EXPECT_EQ(Fetches("/content/android/b.ab").size(), 1u);
    EXPECT_EQ(Fetches("/content/android/c.ab").size(), 1u);
    EXPECT_EQ(CachedFile("version.txt"), Manifest(bundles));
}

TEST_F(BootFlow, ManifestNamesThatLeaveTheCacheAreRefused) {
    const std::string evil = "../../outside.ab";
    std::ofstream(site / "content" / "android" / "version.txt")
        << evil + "|" + Util::MD5("x") + "|1\n/abs.ab|" + Util::MD5("y") + "|1\n";
    Start();
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_TRUE((*log)->Contains("Refused manifest name outside the cache: ../../outside.ab"));
    EXPECT_TRUE((*log)->Contains("Refused manifest name outside the cache: /abs.ab"));
    EXPECT_EQ(server->Requests().size(), 3u);
}

TEST_F(BootFlow, TheFirstStartUnpacksThePackageOnceAndTheVersionCheckUsesIt) {
    const Files bundles{{"ui.ab", "packaged ui"}, {"lua64_main.ab", "scripts"}};
    Pack(bundles);
    Publish("android", bundles);
    Start(false);
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_EQ(CachedFile("ui.ab"), "packaged ui");
    EXPECT_TRUE(WasShown("Extracting files... 0%"));
    EXPECT_TRUE(WasShown("Extract finish... 100%"));
    EXPECT_TRUE(Fetches("/content/android/ui.ab").empty()) << "the unpacked file matches its digest";
    EXPECT_EQ(engine->Store().GetString("Version"), "1.0");

    std::filesystem::remove(CachePath() / "ui.ab");
    Start(false);
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_FALSE((*log)->Contains("Extract zip file finish.")) << "a second start skips unpacking";
    EXPECT_EQ(Fetches("/content/android/ui.ab").size(), 1u);
}

TEST_F(BootFlow, ASettingsFileBehindAnAddressIsFetched) {
    std::filesystem::create_directories(site / "pkg");
    std::filesystem::copy_file(packageDir / "Setting.xml", site / "pkg" / "Setting.xml");
    Start();
    SetFacts([&](platform::DeviceFacts& facts) { facts.packageRoot = server->Url("/pkg"); });
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_EQ(Fetches("/pkg/Setting.xml").size(), 1u);
}

TEST_F(BootFlow, AnUnreadableSettingsFileStopsTheBoot) {
    for (const char* setting : {"", "<settings><setting version=\"1.0\" server=\"x\"/></settings>",
                                "<settings><setting version=\"1.0\" build=\"ten\"/></settings>", "<unclosed"}) {
        SCOPED_TRACE(setting);
        if (*setting)
            std::ofstream(packageDir / "Setting.xml") << setting;
        else
            std::filesystem::remove(packageDir / "Setting.xml");
        Start();
        RunUntil([] { return false; }, 20);
        EXPECT_TRUE(server->Requests().empty());
        bool reported = false;
        for (auto& line : (*log)->Lines()) reported |= line.level == platform::LogLevel::Error;
        EXPECT_TRUE(reported);
    }
}

TEST_F(BootFlow, AnUnpackingAfterTheWorkerWasRemovedGetsANewWorker) {
    Pack({{"ui.ab", "packaged"}});
    Publish("android", {{"ui.ab", "packaged"}});
    Start();
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    RunUntil([] { return false; }, 2);
    ASSERT_EQ(AppFacade::Instance().GetManager<ThreadManager>(), nullptr) << "removed before Startup";

    engine->Store().DeleteKey("Version");
    auto* game = AppFacade::Instance().GetManager<GameManager>();
    game->StartTask(game->ExtractFile());
    ASSERT_TRUE(RunUntil([&] { return engine->Store().GetString("Version") == kVersion; }));
    EXPECT_EQ(CachedFile("ui.ab"), "packaged");
}

}  // namespace
}  // namespace host::test
