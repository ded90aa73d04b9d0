#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/BootFlowFixture.h"
#include "audio/AudioManager.h"
#include "boot/GameManager.h"
#include "core/AppFacade.h"
#include "platform/io/PersistentStore.h"
#include "platform/scene/SceneObject.h"
#include "script/LuaManager.h"

namespace host {
namespace {

// Restarting in place after a boot that reached "Startup".
class Restart : public test::BootFlowFixture {
protected:
    const Files bundles{{"ui.ab", "user interface"}, {"fx.ab", "effects"}};
    const Files data{{"motd.txt", "hello"}};

    void BootOnce() {
        Publish("android", bundles);
        Publish("data", data);
        Cache("version.txt", bundles);
        Cache("xversion.txt", data);
        Start();
        ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    }
    int Startups() const {
        auto texts = (*log)->Texts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), "App Startup..."));
    }
    int HostObjects() const {
        return static_cast<int>(std::count_if(engine->Roots().begin(), engine->Roots().end(),
                                              [](auto& root) { return root->Name() == "Main"; }));
    }
    GameManager& Game() const { return *AppFacade::Instance().GetManager<GameManager>(); }
};

TEST_F(Restart, ExitGameRebuildsTheHostInPlaceAndStartsUpAgain) {
    BootOnce();
    Game().ExitGame();
    ASSERT_TRUE(RunUntil([&] { return Startups() == 2; }));
    EXPECT_TRUE((*log)->Contains("Exit Game..."));
    EXPECT_EQ(HostObjects(), 1) << "the first scene's new entry object removed itself";
    EXPECT_EQ(Fetches("/config/1.0/config.txt").size(), 2u) << "the boot flow ran again from the config step";
    EXPECT_NE(AppFacade::Instance().GetManager<LuaManager>()->luaState, nullptr) << "a new script state";
    EXPECT_TRUE(Fetches("/content/android/ui.ab").empty());
    RunUntil([] { return false; }, 10);
    EXPECT_EQ(Startups(), 2) << "the scene-loaded callback restarted once";
}

TEST_F(Restart, RepairChecksEveryCachedFileAndFetchesOnlyWhatDiffers) {
    BootOnce();
    std::ofstream(CachePath() / "fx.ab", std::ios::binary) << "damaged";
    Game().RepairGame();
    ASSERT_TRUE(RunUntil([&] { return Startups() == 2; }));
    EXPECT_TRUE((*log)->Contains("Repair Game..."));
    EXPECT_EQ(Fetches("/content/android/fx.ab").size(), 1u);
    EXPECT_TRUE(Fetches("/content/android/ui.ab").empty());
    EXPECT_TRUE(Fetches("/content/data/motd.txt").empty());
    EXPECT_EQ(CachedFile("fx.ab"), "effects");
    EXPECT_EQ(CachedFile("version.txt"), Manifest(bundles));
}

TEST_F(Restart, RepairWithoutCachedManifestsRestartsAllTheSame) {
    BootOnce();
    for (const char* manifest : {"version.txt", "xversion.txt"}) std::filesystem::remove(CachePath() / manifest);
    Game().RepairGame();
    ASSERT_TRUE(RunUntil([&] { return Startups() == 2; }));
    EXPECT_EQ(HostObjects(), 1);
}

// The audio manager lives through a restart in place; its switches, kept in
// the persistent store, also through a new run of the process.
TEST_F(Restart, TheAudioSwitchesSurviveARestartInPlaceAndANewRun) {
    BootOnce();
    auto* audio = AppFacade::Instance().GetManager<AudioManager>();
    EXPECT_TRUE(audio->SEnable() && audio->MEnable()) << "both on at the first run";
    audio->SetSEnable(false);
    audio->SetMEnable(false);
    Game().ExitGame();
    ASSERT_TRUE(RunUntil([&] { return Startups() == 2; }));
    EXPECT_EQ(AppFacade::Instance().GetManager<AudioManager>(), audio);
    EXPECT_FALSE(audio->SEnable() || audio->MEnable());

    Start();
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    audio = AppFacade::Instance().GetManager<AudioManager>();
    EXPECT_FALSE(audio->SEnable() || audio->MEnable());
    EXPECT_EQ(engine->Store().GetInt(AudioManager::SOUND_SET, -1), 0);
    EXPECT_EQ(engine->Store().GetInt(AudioManager::MUSIC_SET, -1), 0);
    audio->PlaySound("sound/click.wav", 1);
    EXPECT_EQ(AppFacade::Instance().MainObject()->Find("AudioPlayer"), nullptr) << "silent: no player was taken";
}

}  // namespace
}  // namespace host
