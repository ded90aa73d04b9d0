#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/audio/AudioClock.h"
#include "platform/backend/Backend.h"
#include "platform/base/Log.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace host::platform {

HOST_DESCRIBE(AudioSource) {
    type.Property("clip", &AudioSource::Clip, &AudioSource::SetClip)
        .Property("loop", &AudioSource::Loop, &AudioSource::SetLoop)
        .Property("volume", &AudioSource::Volume, &AudioSource::SetVolume)
        .Property("pitch", &AudioSource::Pitch, &AudioSource::SetPitch)
        .Property("isPlaying", &AudioSource::IsPlaying)
        .Method<&AudioSource::Play>("Play")
        .Method<&AudioSource::Pause>("Pause")
        .Method<&AudioSource::UnPause>("UnPause")
        .Method<&AudioSource::Stop>("Stop")
        .Method<&AudioSource::PlayOneShot>("PlayOneShot");
}

namespace {

// A value that is not a number would reach the mixer and the play positions.
float Checked(float value, float low, float high, const char* what) {
    if (!std::isfinite(value)) throw std::invalid_argument(std::string("AudioSource.") + what + " must be a number");
    return std::clamp(value, low, high);
}

}  // namespace

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == mClip) return;
    if (mOutput) mOutput->Stop(mVoice);
    mVoice = 0;
    mClip = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
    mLoop = loop;
    ApplySettings();
}

void AudioSource::SetVolume(float volume) {
    mVolume = Checked(volume, 0, 1, "volume");
    ApplySettings();
}

void AudioSource::SetPitch(float pitch) {
    mPitch = Checked(pitch, 0, 3, "pitch");
    ApplySettings();
}

AudioOutput& AudioSource::Output() {
    GetEngine().Service<AudioClock>();
    if (!mOutput) mOutput = &Backend::Current().Audio();
    return *mOutput;
}

bool AudioSource::CanPlay() const {
    if (IsActiveAndEnabled()) return true;
    Log::Warning("Cannot play a disabled audio source on " + Owner().Path());
    return false;
}

AudioOutput::Voice AudioSource::Start(const std::shared_ptr<AudioClip>& clip, VoiceSettings settings) {
    AudioOutput& output = Output();
    auto sound = clip ? clip->Decoded(output) : nullptr;
    return sound ? output.Play(std::move(sound), settings) : 0;
}

void AudioSource::Play() {
    if (!CanPlay()) return;
    if (mOutput) mOutput->Stop(mVoice);
    mVoice = Start(mClip, {mVolume, mPitch, mLoop});
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, std::optional<float> volumeScale) {
    if (!clip) {
        Log::Warning("PlayOneShot on " + Owner().Path() + " was given no clip");
        return;
    }
    if (!CanPlay()) return;
    const float scale = Checked(volumeScale.value_or(1), 0, 1, "PlayOneShot's volumeScale");
    DropEndedOneShots();
    if (const auto voice = Start(clip, {mVolume * scale, mPitch, false})) mOneShots.push_back({voice, scale});
}

void AudioSource::ForEachVoice(void (*action)(AudioOutput&, AudioOutput::Voice)) {
    if (!mOutput) return;
    action(*mOutput, mVoice);
    for (const auto& shot : mOneShots) action(*mOutput, shot.voice);
}

void AudioSource::Pause() {
    ForEachVoice([](AudioOutput& output, AudioOutput::Voice voice) { output.Pause(voice, true); });
}

void AudioSource::UnPause() {
    ForEachVoice([](AudioOutput& output, AudioOutput::Voice voice) { output.Pause(voice, false); });
}

void AudioSource::Stop() {
    ForEachVoice([](AudioOutput& output, AudioOutput::Voice voice) { output.Stop(voice); });
    mVoice = 0;
    mOneShots.clear();
}

bool AudioSource::IsPlaying() const {
    if (!mOutput) return false;
    return mOutput->IsPlaying(mVoice) || std::any_of(mOneShots.begin(), mOneShots.end(), [this](const OneShot& shot) {
               return mOutput->IsPlaying(shot.voice);
           });
}

void AudioSource::ApplySettings() {
    if (!mOutput) return;
    mOutput->Change(mVoice, {mVolume, mPitch, mLoop});
    for (const auto& shot : mOneShots) mOutput->Change(shot.voice, {mVolume * shot.scale, mPitch, false});
}

void AudioSource::DropEndedOneShots() {
    std::erase_if(mOneShots, [this](const OneShot& shot) { return !mOutput->IsLive(shot.voice); });
}

}  // namespace host::platform
