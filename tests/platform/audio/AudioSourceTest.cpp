// Sources on the null back end, whose voices run on the engine's clock.
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/base/Log.h"
#include "support/EngineFixture.h"
#include "support/ScriptFixture.h"

namespace host::platform {
namespace {

std::shared_ptr<AudioClip> Clip(double seconds, std::string name = "sound/tone.ogg") {
    auto bytes = std::make_shared<const std::string>("encoded");
    return std::make_shared<AudioClip>(std::move(name), *bytes, seconds, bytes);
}

class AudioSourceTest : public EngineTest {
protected:
    // The number of the first frame of `dt` after which the source is silent.
    int FramesUntilSilent(double dt, int limit = 1000) {
        for (int frame = 1; frame <= limit; ++frame) {
            engine.RunFrame(dt);
            if (!source->IsPlaying()) return frame;
        }
        return -1;
    }

    AudioSource* source = engine.CreateObject("Speaker").AddComponent<AudioSource>();
};

TEST_F(AudioSourceTest, AClipEndsOnTheFirstFrameAtOrAfterItsLength) {
    struct Case {
        double dt;
        int frame;
    };
    for (const Case& c : {Case{1.0 / 60, 90}, Case{0.25, 6}, Case{0.4, 4}, Case{1.0 / 30, 45}}) {
        SCOPED_TRACE(c.dt);
        source->SetClip(Clip(1.5));
        source->Play();
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_EQ(FramesUntilSilent(c.dt), c.frame);
    }
}

TEST_F(AudioSourceTest, PitchLoopAndPauseMoveThePlayPosition) {
    source->SetClip(Clip(1.5));
    source->SetPitch(2);
    source->Play();
    EXPECT_EQ(FramesUntilSilent(0.25), 3) << "twice as fast";

    source->SetPitch(1);
    source->SetLoop(true);
    source->Play();
    Frames(20, 0.25);
    EXPECT_TRUE(source->IsPlaying()) << "a looping clip goes round";
    source->SetLoop(false);
    EXPECT_EQ(FramesUntilSilent(0.25), 4) << "it ends at the end of the pass under way, 0.5 s into its fourth";

    source->Play();
    Frames(2, 0.25);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    Frames(8, 0.25);
    source->UnPause();
    EXPECT_EQ(FramesUntilSilent(0.25), 4) << "the paused second did not count";

    source->Play();
    Frames(4, 0.25);
    source->Play();
    EXPECT_EQ(FramesUntilSilent(0.25), 6) << "Play starts again from the beginning";
}

TEST_F(AudioSourceTest, OneShotsPlayBesideTheClipUntilStopped) {
    source->SetClip(Clip(0.5));
    source->Play();
    source->PlayOneShot(Clip(1.0, "sound/a.ogg"), std::nullopt);
    source->PlayOneShot(Clip(2.0, "sound/b.ogg"), 0.5f);
    EXPECT_EQ(FramesUntilSilent(0.25), 8) << "the longest one-shot holds it";

    source->PlayOneShot(Clip(2.0), std::nullopt);
    source->Play();
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    engine.RunFrame(0.25);
    EXPECT_FALSE(source->IsPlaying());

    ScopedCapture log;
    source->PlayOneShot(nullptr, std::nullopt);
    EXPECT_TRUE(log->Contains("PlayOneShot on Speaker was given no clip"));
}

TEST_F(AudioSourceTest, ADisabledSourceIsSilentAndPlaysNothing) {
    source->SetClip(Clip(2));
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());
    ScopedCapture log;
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(log->Contains("Cannot play a disabled audio source on Speaker"));
    source->SetEnabled(true);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    source->SetClip(Clip(2));
    EXPECT_FALSE(source->IsPlaying()) << "another clip stops the one before";
}

TEST_F(AudioSourceTest, AClipLengthThatIsNoDurationReadsAsZero) {
    for (double length : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(length);
        const auto clip = Clip(length);
        EXPECT_EQ(clip->Length(), 0);
        source->SetClip(clip);
        source->Play();
        EXPECT_EQ(FramesUntilSilent(0.25), 1);
    }
}

class AudioSourceScriptTest : public test::ScriptFixture {};

TEST_F(AudioSourceScriptTest, ScriptsPlayClipsAndGetErrorsForValuesThatAreNoNumbers) {
    auto* source = engine.CreateObject("Speaker").AddComponent<AudioSource>();
    SetGlobal("source", source);
    auto clip = Clip(1.0, "sound/click.wav");
    lua::Push(state.L(), clip);
    lua_setglobal(state.L(), "click");
    Run(R"(
        source.clip = click
        source.volume = 2
        source.pitch = -1
        source.loop = true
        source:Play()
    )");
    EXPECT_EQ(source->Clip(), clip);
    EXPECT_EQ(source->Volume(), 1) << "kept between 0 and 1";
    EXPECT_EQ(source->Pitch(), 0) << "kept between 0 and 3";
    EXPECT_TRUE(Eval<bool>("source.isPlaying and source.loop"));
    EXPECT_EQ(Eval<std::string>("click.name .. ' ' .. click.length"), "sound/click.wav 1");

    EXPECT_NE(ErrorOf("source.volume = 0/0").find("AudioSource.volume must be a number"), std::string::npos);
    EXPECT_NE(ErrorOf("source.pitch = math.huge").find("AudioSource.pitch must be a number"), std::string::npos);
    EXPECT_NE(ErrorOf("source:PlayOneShot(click, 0/0)").find("volumeScale must be a number"), std::string::npos);
    EXPECT_NE(ErrorOf("source.clip = source").find("AudioClip"), std::string::npos);
    Run("source.clip = nil; source:PlayOneShot(click)");
    EXPECT_EQ(source->Clip(), nullptr);
    EXPECT_TRUE(source->IsPlaying());

    // The script's value shares the clip: it lives on after the host let go.
    std::weak_ptr<AudioClip> weak = clip;
    clip.reset();
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(Eval<std::string>("click.name"), "sound/click.wav");
}

}  // namespace
}  // namespace host::platform
