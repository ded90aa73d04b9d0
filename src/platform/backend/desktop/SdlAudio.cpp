/*
 * Mixes the playing voices into SDL's audio buffer. The first Play opens the device, whose thread
 * then calls Mix to add up the voices and move them on. While there is no device, Advance moves
 * them by the engine's clock instead, so just one of the two drives the positions. The voices are
 * shared between threads, and Mix holds mLock while it uses them.
 */
#include "platform/backend/desktop/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/backend/desktop/PcmSound.h"
#include "platform/base/Log.h"

namespace host::platform::desktop {
namespace {

constexpr int kRate = 48000;
constexpr Uint16 kBufferFrames = 1024;  // about 21 ms

// Adds the sound's frame at `position` seconds, between its two nearest
// frames, to `out`.
void AddFrame(const PcmSound& sound, double position, bool loop, float volume, float* out) {
    // Needs at least one frame, as frames - 1 would wrap around at zero; Mix checks this.
    const size_t frames = sound.Frames();
    const double at = position * sound.Rate();
    const size_t first = std::min(static_cast<size_t>(at), frames - 1);
    // Past the last frame a loop blends into frame 0, while a single play holds the last frame. At
    // 10.25, frames 10 and 11 are mixed three to one.
    const size_t next = first + 1 < frames ? first + 1 : loop ? 0 : first;
    const float weight = static_cast<float>(at - static_cast<double>(first));
    const float* samples = sound.Samples().data();
    for (size_t side = 0; side < 2; ++side) {
        const float a = samples[2 * first + side], b = samples[2 * next + side];
        out[side] += volume * (a + (b - a) * weight);
    }
}

}  // namespace

// The device closes first, so its thread no longer calls Mix when the members go.
SdlAudio::~SdlAudio() {
    Close();
    if (mSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const Sound> SdlAudio::Decode(std::string_view name, std::string_view bytes, double) {
    return PcmSound::Decode(name, bytes);
}

AudioOutput::Voice SdlAudio::Play(std::shared_ptr<const Sound> sound, VoiceSettings settings) {
    Open();
    return AudioOutput::Play(std::move(sound), settings);
}

// Tries once only: after a failure mDevice stays 0 and later plays are silent.
void SdlAudio::Open() {
    if (mTried) return;
    mTried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("No audio device (") + SDL_GetError() + "): the game runs without sound");
        return;
    }
    mSubsystem = true;
    SDL_AudioSpec wanted{};
    wanted.freq = kRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = kBufferFrames;
    wanted.userdata = this;
    // SDL gives the length in bytes, and a stereo frame takes 8: 8192 bytes are 1024 frames.
    wanted.callback = [](void* self, Uint8* stream, int length) {
        auto& audio = *static_cast<SdlAudio*>(self);
        audio.Mix(reinterpret_cast<float*>(stream), length / static_cast<int>(2 * sizeof(float)), audio.mRate);
    };
    SDL_AudioSpec obtained;
    // The rate may change to the device's own; SDL converts the format and layout.
    mDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!mDevice) {
        Log::Warning(std::string("No audio device (") + SDL_GetError() + "): the game runs without sound");
        return;
    }
    // The device opens paused, so the rate is in place before the first callback reads it.
    mRate = obtained.freq;
    SDL_PauseAudioDevice(mDevice, 0);
}

// SDL waits here for a running callback, so mLock must not be held by the caller.
void SdlAudio::Close() {
    if (!mDevice) return;
    SDL_CloseAudioDevice(mDevice);
    mDevice = 0;
}

void SdlAudio::Advance(double seconds) {
    if (mDevice && SDL_GetAudioDeviceStatus(mDevice) == SDL_AUDIO_STOPPED) {
        Log::Warning("The audio device was lost: the game runs without sound");
        Close();
    }
    if (!mDevice) AudioOutput::Advance(seconds);
}

void SdlAudio::Mix(float* out, int frames, int rate) {
    // AddFrame adds to what is there, so the buffer has to start silent.
    std::fill(out, out + 2 * frames, 0.0f);
    const double step = 1.0 / rate;
    const std::lock_guard lock(mLock);
    for (auto it = mVoices.begin(); it != mVoices.end();) {
        VoiceState& voice = it->second;
        const auto* pcm = dynamic_cast<const PcmSound*>(voice.sound.get());
        const PcmSound* sound = pcm && pcm->Frames() > 0 ? pcm : nullptr;  // anything else moves on unheard
        bool live = true;
        // A paused voice skips the loop, keeping its place and staying in the list. Move returns
        // false once a voice is over, and it is then erased.
        for (int i = 0; live && !voice.paused && i < frames; ++i) {
            if (sound) AddFrame(*sound, voice.position, voice.settings.loop, voice.settings.volume, out + 2 * i);
            live = Move(voice, step);
        }
        it = live ? std::next(it) : mVoices.erase(it);
    }
}

}  // namespace host::platform::desktop
