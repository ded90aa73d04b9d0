#include "platform/backend/AudioOutput.h"

#include <cmath>

namespace host::platform {
namespace {

// Clocks add frame times up in binary: a 1.5 s sound must end on the frame
// at 1.5 s, not one later.
constexpr double kEpsilon = 1e-9;

}  // namespace

AudioOutput::Voice AudioOutput::Play(std::shared_ptr<const Sound> sound, VoiceSettings settings) {
    const std::lock_guard lock(mLock);
    mVoices.emplace(++mLast, VoiceState{std::move(sound), settings});
    return mLast;
}

void AudioOutput::Stop(Voice voice) {
    const std::lock_guard lock(mLock);
    mVoices.erase(voice);
}

void AudioOutput::Pause(Voice voice, bool paused) {
    const std::lock_guard lock(mLock);
    if (auto found = mVoices.find(voice); found != mVoices.end()) found->second.paused = paused;
}

void AudioOutput::Change(Voice voice, VoiceSettings settings) {
    const std::lock_guard lock(mLock);
    if (auto found = mVoices.find(voice); found != mVoices.end()) found->second.settings = settings;
}

bool AudioOutput::IsPlaying(Voice voice) const {
    const std::lock_guard lock(mLock);
    auto found = mVoices.find(voice);
    return found != mVoices.end() && !found->second.paused;
}

bool AudioOutput::IsLive(Voice voice) const {
    const std::lock_guard lock(mLock);
    return mVoices.contains(voice);
}

void AudioOutput::Advance(double seconds) {
    const std::lock_guard lock(mLock);
    MoveAll(seconds);
}

bool AudioOutput::Move(VoiceState& voice, double seconds) {
    const double length = voice.sound->Seconds();
    // An empty sound would loop on the spot for ever.
    if (!(length > 0)) return false;
    voice.position += seconds * voice.settings.pitch;
    if (voice.position + kEpsilon < length) return true;
    if (!voice.settings.loop) return false;
    voice.position = std::fmod(voice.position, length);
    if (voice.position + kEpsilon >= length) voice.position = 0;
    return true;
}

void AudioOutput::MoveAll(double seconds) {
    for (auto it = mVoices.begin(); it != mVoices.end();) {
        if (it->second.paused || Move(it->second, seconds))
            ++it;
        else
            it = mVoices.erase(it);
    }
}

}  // namespace host::platform
