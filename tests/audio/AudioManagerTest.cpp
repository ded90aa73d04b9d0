#include "audio/AudioManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "assets/AssetManager.h"
#include "core/AppConst.h"
#include "lang/LangManager.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/io/PersistentStore.h"
#include "platform/scene/SceneObject.h"
#include "support/HostFixture.h"
#include "support/ScriptFixture.h"

namespace host {
namespace {

using platform::AudioSource;
using platform::BundleWriter;
using testing::ElementsAre;
using testing::Pair;

// A host with the language, asset and audio managers, whose download cache
// holds "sound.ab" with clips of known lengths (a: 1 s, b: 0.5 s, long: 2 s).
// Frames are a quarter of a second.
class AudioManagerTest : public test::HostFixture {
protected:
    using Timeline = std::vector<std::pair<double, std::string>>;

    void SetUp() override {
        HostFixture::SetUp();
        std::filesystem::create_directories(AppConst::CachePath());
        BundleWriter index, config, sounds;
        index.AddManifest("AssetBundleManifest", platform::BundleManifest());
        config.AddText("AssetConfig", "sound|1\n");
        for (auto [name, seconds] : {std::pair{"sound/a.ogg", 1.0f}, {"sound/b.ogg", 0.5f}, {"sound/long.ogg", 2.0f}})
            sounds.AddAudioClip(name, "encoded", seconds);
        Write("index.ab", index);
        Write("assetconfig.ab", config);
        Write("sound.ab", sounds);
        Start();
    }

    // Attaches the managers as a new run of the host does.
    void Start() {
        StartHost();
        Facade().AddManager<LangManager>();
        Facade().AddManager<AssetManager>()->Initialize();
        audio = Facade().AddManager<AudioManager>();
        audio->Initialize();
    }
    // The host ends and starts again on the same data directory.
    void Restart() {
        engine.reset();
        AppFacade::Reset();
        AppConst::Reset();
        engine = std::make_unique<platform::Engine>();
        Start();
    }

    static void Write(const std::string& name, const BundleWriter& bundle) {
        std::ofstream(AppConst::CachePath() + name, std::ios::binary) << bundle.Bytes();
    }

    // What the music player sounds, when it changes, over `seconds` from now.
    Timeline Music(double seconds) {
        Timeline changes;
        std::string last = "?";
        for (double t = 0; t < seconds; t += kFrame) {
            const auto* player = audio->Audio();
            const std::string now = player->IsPlaying() ? player->Clip()->Name() : "";
            if (now != last) changes.emplace_back(t, now);
            last = now;
            RunFrames(1);
        }
        return changes;
    }
    std::vector<AudioSource*> Players() const {
        std::vector<AudioSource*> players;
        for (const auto& child : Host().Children())
            if (child->Name() == "AudioPlayer") players.push_back(child->GetComponent<AudioSource>());
        return players;
    }

    AudioManager* audio = nullptr;
};

TEST_F(AudioManagerTest, AMusicSetPlaysItsTracksInTurnEachForItsLength) {
    audio->PlayMusicSet("sound/a.ogg|sound/b.ogg");
    EXPECT_THAT(Music(4), ElementsAre(Pair(0, "sound/a.ogg"), Pair(1, "sound/b.ogg"), Pair(1.5, "sound/a.ogg"),
                                      Pair(2.5, "sound/b.ogg"), Pair(3, "sound/a.ogg")));
    audio->PlayMusic("sound/b.ogg");
    EXPECT_THAT(Music(1.25), ElementsAre(Pair(0, "sound/b.ogg"))) << "one track repeats";
}

TEST_F(AudioManagerTest, BackMusicReturnsToTheSetBeforeAndTwoCallsSwapBack) {
    audio->PlayMusicSet("sound/a.ogg");
    audio->PlayMusicSet("sound/long.ogg");
    audio->BackMusic();
    EXPECT_EQ(audio->Music(), "sound/a.ogg");
    EXPECT_THAT(Music(0.5), ElementsAre(Pair(0, "sound/a.ogg")));
    audio->BackMusic();
    EXPECT_EQ(audio->Music(), "sound/long.ogg");
    EXPECT_EQ(audio->Backup(), "sound/a.ogg");
    EXPECT_THAT(Music(0.5), ElementsAre(Pair(0, "sound/long.ogg")));
}

TEST_F(AudioManagerTest, PauseAndStopEndTheMusicUntilANewRequest) {
    audio->PlayMusicSet("sound/a.ogg|sound/b.ogg");
    RunFrames(2);
    audio->PauseMusic();
    EXPECT_THAT(Music(3), ElementsAre(Pair(0, ""))) << "nothing resumes it, no later track starts";
    audio->BackMusic();  // no set before the first
    EXPECT_THAT(Music(1), ElementsAre(Pair(0, "")));
    audio->PlayMusicSet("sound/a.ogg|sound/b.ogg");
    audio->StopMusic();
    EXPECT_THAT(Music(3), ElementsAre(Pair(0, "")));
}

TEST_F(AudioManagerTest, TheMusicSwitchRemembersRequestsAndRestartsTheSet) {
    audio->SetMEnable(false);
    EXPECT_EQ(engine->Store().GetInt(AudioManager::MUSIC_SET, -1), 0);
    audio->PlayMusicSet("sound/b.ogg|sound/a.ogg");
    EXPECT_THAT(Music(1), ElementsAre(Pair(0, ""))) << "only remembered";
    EXPECT_EQ(audio->Music(), "sound/b.ogg|sound/a.ogg");
    audio->SetMEnable(true);
    EXPECT_THAT(Music(1), ElementsAre(Pair(0, "sound/b.ogg"), Pair(0.5, "sound/a.ogg")));
    audio->SetMEnable(false);
    EXPECT_THAT(Music(1), ElementsAre(Pair(0, "")));
}

TEST_F(AudioManagerTest, SwitchingMusicOnBeforeAnyRequestStartsNothing) {
    audio->SetMEnable(false);
    audio->SetMEnable(true);
    EXPECT_THAT(Music(1), ElementsAre(Pair(0, "")));
    EXPECT_EQ(audio->Music(), std::nullopt);
}

TEST_F(AudioManagerTest, TracksThatDoNotLoadAreSkippedAndASetOfNoneStopsTheMusic) {
    audio->PlayMusicSet("sound/missing.ogg|sound/b.ogg|sound/gone.ogg");
    EXPECT_THAT(Music(1.25), ElementsAre(Pair(0, "sound/b.ogg")));
    log->Clear();
    audio->PlayMusicSet("sound/missing.ogg|sound/gone.ogg");
    EXPECT_TRUE(
        log->Contains("No track of the music set sound/missing.ogg|sound/gone.ogg can be loaded; the music stops"));
    EXPECT_THAT(Music(1), ElementsAre(Pair(0, "")));
}

TEST_F(AudioManagerTest, OverlappingSoundsTakeTwoPlayersAndTheFirstReturnedIsReusedFirst) {
    audio->PlaySound("sound/a.ogg", 0.8f);
    audio->PlaySound("sound/b.ogg", 1);
    const auto players = Players();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0]->Volume(), 0.8f);
    EXPECT_TRUE(players[0]->IsPlaying() && players[1]->IsPlaying());
    RunFrames(4);
    EXPECT_FALSE(players[0]->IsPlaying() || players[1]->IsPlaying());
    audio->PlaySound("sound/long.ogg", 1);
    EXPECT_EQ(Players(), players) << "no third player";
    EXPECT_EQ(players[1]->Clip()->Name(), "sound/long.ogg") << "b ended first, so its player went back first";
    EXPECT_TRUE(players[1]->IsPlaying());

    audio->PlaySound("sound/missing.ogg", 1);
    audio->PlaySound("sound/a.ogg", 1);
    EXPECT_EQ(Players(), players) << "a sound that does not load gives its player back at once";
    EXPECT_EQ(players[0]->Clip()->Name(), "sound/a.ogg");
}

TEST_F(AudioManagerTest, SoundsPlayOnlyOnceInitialisedAndWithSoundOn) {
    Restart();
    audio->isInit = false;
    audio->PlaySound("sound/a.ogg", 1);
    EXPECT_TRUE(Players().empty());
    audio->Initialize();
    EXPECT_THROW(audio->PlaySound("sound/a.ogg", std::nanf("")), std::invalid_argument);
    EXPECT_TRUE(Players().empty());
    audio->SetSEnable(false);
    audio->PlaySound("sound/a.ogg", 1);
    EXPECT_TRUE(Players().empty());
}

TEST_F(AudioManagerTest, ALoopingSoundKeepsOnePlayerUnderItsKeyUntilStopped) {
    audio->PlayLoopSound("rain", "sound/b.ogg");
    audio->PlayLoopSound("rain", "sound/a.ogg");
    ASSERT_EQ(Players().size(), 1u);
    AudioSource* rain = Players()[0];
    EXPECT_EQ(rain->Clip()->Name(), "sound/a.ogg") << "the new clip restarts it";
    RunFrames(10);
    EXPECT_TRUE(rain->IsPlaying() && rain->Loop());

    audio->SetSEnable(false);
    RunFrames(1);
    EXPECT_TRUE(rain->IsPlaying()) << "silent, not stopped";
    EXPECT_EQ(rain->Volume(), 0);
    audio->SetSEnable(true);
    EXPECT_EQ(rain->Volume(), 1);

    audio->StopLoopSound("wind");
    EXPECT_TRUE(rain->IsPlaying());
    audio->StopLoopSound("rain");
    EXPECT_FALSE(rain->IsPlaying());
    EXPECT_FALSE(rain->Loop());
    audio->PlaySound("sound/a.ogg", 1);
    EXPECT_EQ(Players(), std::vector<AudioSource*>{rain}) << "back in the pool";

    audio->PlayLoopSound("wind", "sound/missing.ogg");
    audio->StopLoopSound("wind");
    audio->PlayLoopSound("fire", "sound/b.ogg");
    EXPECT_EQ(Players().size(), 2u) << "a loop whose clip does not load gave its player back at once";
}

// Scripts can reach the players and destroy them; the manager must not use
// what is gone.
TEST_F(AudioManagerTest, PlayersThatWereDestroyedAreReplaced) {
    audio->PlayMusicSet("sound/a.ogg");
    audio->PlaySound("sound/b.ogg", 1);
    audio->PlayLoopSound("rain", "sound/long.ogg");
    engine->Destroy(*audio->Audio());
    for (auto* player : Players()) engine->Destroy(player->Owner());
    RunFrames(4);
    ASSERT_NE(audio->Audio(), nullptr);
    EXPECT_TRUE(audio->Audio()->IsPlaying()) << "the set's next round has a new music player";
    EXPECT_TRUE(Players().empty());

    audio->PlaySound("sound/a.ogg", 1);
    audio->PlayLoopSound("rain", "sound/b.ogg");
    const auto players = Players();
    ASSERT_EQ(players.size(), 2u);
    audio->SetSEnable(false);
    EXPECT_EQ(players[1]->Volume(), 0);
    audio->StopLoopSound("rain");
    EXPECT_FALSE(players[1]->IsPlaying());
}

TEST_F(AudioManagerTest, ClipsAreLoadedOnceAndServedFromTheTable) {
    audio->PlaySound("sound/a.ogg", 1);
    std::filesystem::remove(AppConst::CachePath() + "sound.ab");
    Facade().GetManager<AssetManager>()->UnloadAllAssetBundle(true);
    RunFrames(4);
    audio->PlaySound("other/folder/a.mp3", 1);
    EXPECT_EQ(Players()[0]->Clip()->Name(), "sound/a.ogg") << "found by the name without folders and extension";
    EXPECT_TRUE(Players()[0]->IsPlaying());
}

TEST_F(AudioManagerTest, TheSwitchesSurviveARestartOfTheHost) {
    EXPECT_TRUE(audio->SEnable());
    EXPECT_TRUE(audio->MEnable());
    audio->SetSEnable(false);
    Restart();
    EXPECT_FALSE(audio->SEnable());
    EXPECT_TRUE(audio->MEnable());
    EXPECT_EQ(engine->Store().GetInt(AudioManager::SOUND_SET, -1), 0);
    audio->PlaySound("sound/a.ogg", 1);
    EXPECT_TRUE(Players().empty()) << "silent";

    audio->SetSEnable(true);
    audio->SetMEnable(false);
    Restart();
    EXPECT_TRUE(audio->SEnable());
    EXPECT_FALSE(audio->MEnable());
    EXPECT_EQ(engine->Store().GetInt(AudioManager::MUSIC_SET, -1), 0);
    EXPECT_EQ(engine->Store().GetInt(AudioManager::SOUND_SET, -1), 1);
}

TEST_F(AudioManagerTest, ScriptsReachEveryOperation) {
    test::TestScriptState state;
    state.BindClasses();
    state.SetGlobal("audio", audio);
    state.Run(R"(
        audio:PlayMusicSet("sound/a.ogg|sound/b.ogg")
        audio:PlayLoopSound("rain", "sound/long.ogg")
        audio:PlaySound("sound/b.ogg", 0.5)
        audio.SEnable = false
    )");
    EXPECT_EQ(state.Eval<std::string>("audio.music"), "sound/a.ogg|sound/b.ogg");
    EXPECT_TRUE(state.Eval<bool>("audio.backup == nil and audio.audio.isPlaying and not audio.SEnable"));
    EXPECT_EQ(state.Eval<std::string>("AudioManager.CLICK_SOUND .. ' ' .. AudioManager.MUSIC_SET .. ' ' .. "
                                      "AudioManager.SOUND_SET"),
              "Audio/Sound/UI_dianji.mp3 MUSIC SOUND");
    EXPECT_EQ(Players().size(), 2u);
    EXPECT_NE(
        state.ErrorOf("audio.SEnable = true; audio:PlaySound('sound/b.ogg', 0/0)").find("the volume must be a number"),
        std::string::npos);
    state.Run("audio:StopLoopSound('rain'); audio:StopMusic(); audio.MEnable = false");
    EXPECT_FALSE(audio->Audio()->IsPlaying());
    EXPECT_FALSE(audio->MEnable());
}

}  // namespace
}  // namespace host
