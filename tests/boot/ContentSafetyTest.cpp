#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boot/GameManager.h"
#include "core/AppFacade.h"
#include "platform/crypto/Ed25519.h"
#include "support/BootFlowFixture.h"
#include "util/Util.h"

namespace host::test {
namespace {

using Behaviour = TestHttpServer::Behaviour;
using platform::Ed25519;

class ContentSafety : public BootFlowFixture {
protected:
    const Ed25519::KeyPair publisher = Ed25519::Generate();
    const Files scripts{{"lua64_main.ab", "print('the real game')"}};

    // Everything published and signed by the publisher, whose key the host
    // trusts.
    void PublishSigned(const Files& bundles) {
        TrustKey(publisher.publicKey);
        Publish("android", bundles);
        Publish("data", {});
        Sign("android", publisher.privateKey);
        Sign("data", publisher.privateKey);
    }
    int Count(const std::string& text) const {
        const auto texts = (*log)->Texts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }
    bool Logged(const std::string& part) const {
        const auto texts = (*log)->Texts();
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != t.npos; });
    }
};

TEST_F(ContentSafety, SignedContentStartsUp) {
    PublishSigned(scripts);
    Start();
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_EQ(CachedFile("lua64_main.ab"), scripts.at("lua64_main.ab"));
    EXPECT_EQ(Fetches("/content/android/version.txt.sig").size(), 1u);
    EXPECT_EQ(Fetches("/content/data/xversion.txt.sig").size(), 1u);
    EXPECT_FALSE(Logged("not checked"));
}

// A script bundle replaced on the content server never reaches the cache or
// runs, however the manifest was dealt with; the host keeps retrying.
TEST_F(ContentSafety, ATamperedScriptBundleNeverRuns) {
    const std::string evil = "os.execute('rm -rf ~')";
    const Ed25519::KeyPair stranger = Ed25519::Generate();
    struct Case {
        const char* name;
        std::function<void()> tamper;
        std::string reason;  // in the failure's log line
    };
    const std::vector<Case> cases{
        {"the manifest left alone",
         [&] { server->Script("/content/android/lua64_main.ab", std::vector(60, Behaviour::Bytes(evil))); },
         "differs from the manifest's"},
        {"the manifest regenerated, its old signature kept",
         [&] {
             Publish("android", {{"lua64_main.ab", evil}});
         },
         "its signature does not match"},
        {"the manifest regenerated without a signature",
         [&] {
             Publish("android", {{"lua64_main.ab", evil}});
             std::filesystem::remove(site / "content/android/version.txt.sig");
         },
         "its signature http://"},
        {"the manifest signed with another key",
         [&] {
             Publish("android", {{"lua64_main.ab", evil}});
             Sign("android", stranger.privateKey);
         },
         "its signature does not match"},
        {"a signature that is not one",
         [&] { std::ofstream(site / "content/android/version.txt.sig") << "not hex at all\n"; },
         "its signature is not 128 hexadecimal digits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PublishSigned(scripts);
        c.tamper();
        Start();
        EXPECT_FALSE(RunUntil([&] { return StartedUp(); }, 200)) << "nothing tampered may start";
        EXPECT_TRUE(Logged(c.reason));
        EXPECT_NE(CachedFile("lua64_main.ab"), evil);
        const auto retried =
            std::max(Fetches("/content/android/version.txt").size(), Fetches("/content/android/lua64_main.ab").size());
        EXPECT_GE(retried, 2u) << "the host keeps retrying";
        Stop();
        std::filesystem::remove_all(CachePath());
        server = std::make_unique<TestHttpServer>(site.string());
        UseServer(server->Url(""));
    }
}

TEST_F(ContentSafety, AWrongSignatureIsAFailedManifestFetchWithTheReasonLogged) {
    PublishSigned(scripts);
    std::ofstream(site / "content/android/version.txt.sig") << std::string(128, '0') << "\n";
    Start();
    const std::string shown = "Failed to check game version: its signature does not match";
    ASSERT_TRUE(RunUntil([&] { return ScreenText().starts_with(shown); }));
    EXPECT_FLOAT_EQ(ScreenProgress(), 0);
    ASSERT_TRUE(RunUntil([&] { return Fetches("/content/android/version.txt").size() == 2; }));
    Sign("android", publisher.privateKey);
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); })) << "the retry picks up the mended signature";
}

TEST_F(ContentSafety, WithoutAKeyContentIsUncheckedAndTheHostSaysSoOnce) {
    Publish("android", scripts);
    Start();
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_EQ(Count("No manifest signing key is configured: downloaded content "
                    "is not checked for its publisher"),
              1);
    EXPECT_TRUE(Fetches("/content/android/version.txt.sig").empty());
}

TEST_F(ContentSafety, ABadConfiguredKeyRefusesEveryManifest) {
    Publish("android", scripts);
    std::ofstream(dataDir / "keys.json") << R"({"manifest": "12345"})";
    Start();
    EXPECT_FALSE(RunUntil([&] { return StartedUp(); }, 100));
    EXPECT_TRUE(Logged("the configured manifest key is not 64 hexadecimal digits"));
}

TEST_F(ContentSafety, UpperCaseDigestsAndCarriageReturnsUpdateCorrectly) {
    const Files bundles{{"ui.ab", "user interface"}, {"fx.ab", "effects"}};
    std::string manifest;
    for (const auto& [name, bytes] : bundles) {
        std::string digest = Util::MD5(bytes);
        std::transform(digest.begin(), digest.end(), digest.begin(), ::toupper);
        manifest += name + "|" + digest + "|" + std::to_string(bytes.size()) + "\r\n";
    }
    Publish("android", bundles);
    std::ofstream(site / "content/android/version.txt", std::ios::binary) << manifest;
    Start();
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_EQ(Fetches("/content/android/ui.ab").size(), 1u) << "no retry for a digest in upper case";
    EXPECT_EQ(CachedFile("ui.ab"), "user interface");
    EXPECT_TRUE((*log)->Contains("Total Download Bytes: 0 KB..."));

    Start();  // the cached manifest has the same lines: nothing is fetched again
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_EQ(Fetches("/content/android/ui.ab").size(), 1u);
    EXPECT_EQ(Fetches("/content/android/fx.ab").size(), 1u);
}

TEST_F(ContentSafety, ExitGameTwiceInAFrameRestartsOnce) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    auto& game = *AppFacade::Instance().GetManager<GameManager>();
    game.ExitGame();
    game.ExitGame();
    ASSERT_TRUE(RunUntil([&] { return Count("App Startup...") == 2; }));
    RunUntil([] { return false; }, 20);
    EXPECT_EQ(Count("App Startup..."), 2);
    EXPECT_EQ(ScreenText(), "(no preload screen)");

    game.ExitGame();
    ASSERT_TRUE(RunUntil([&] { return Count("App Startup..."); }) &&
                RunUntil([&] { return Count("App Startup...") == 3; }));
    RunUntil([] { return false; }, 20);
    EXPECT_EQ(Count("App Startup..."), 3) << "two restarts in all";
    EXPECT_EQ(Fetches("/config/1.0/config.txt").size(), 3u);
    EXPECT_EQ(ScreenText(), "(no preload screen)") << "no preload screen left over";
}

}  // namespace
}  // namespace host::test
