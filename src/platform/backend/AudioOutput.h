#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace host::platform {

// A clip in the form an audio output plays it, made by that output's Decode.
class Sound {
public:
    explicit Sound(double seconds) : mSeconds(seconds) {}
    virtual ~Sound() = default;
    double Seconds() const { return mSeconds; }

private:
    double mSeconds;
};

struct VoiceSettings {
    float volume = 1;  // 0 to 1
    float pitch = 1;   // how fast the sound runs; 0 holds it still
    bool loop = false;
};

// Plays sounds on voices for the audio sources. A voice's play position, in
// seconds of its sound, is moved on by the device that plays it or, where
// there is none, by the engine's clock through Advance; a voice without loop
// ends at its sound's end and is forgotten, as a stopped one is. Called on
// the main thread; a device's thread mixes under the same lock.
class AudioOutput {
public:
    using Voice = std::uint64_t;  // 0 is none

    virtual ~AudioOutput() = default;

    // The clip's encoded bytes as this output plays them; none, with a log
    // line, when they cannot be played. `seconds` is the length the bundle
    // gives.
    virtual std::shared_ptr<const Sound> Decode(std::string_view name, std::string_view bytes, double seconds) = 0;

    // Starts the sound from its beginning on a new voice.
    virtual Voice Play(std::shared_ptr<const Sound> sound, VoiceSettings settings);
    void Stop(Voice voice);
    void Pause(Voice voice, bool paused);
    void Change(Voice voice, VoiceSettings settings);
    // Started, not stopped, not paused and not at its end.
    bool IsPlaying(Voice voice) const;
    // Not stopped and not at its end, paused or not.
    bool IsLive(Voice voice) const;

    // Once a frame, with the frame's real length: moves on the voices that
    // no device plays.
    virtual void Advance(double seconds);

protected:
    struct VoiceState {
        std::shared_ptr<const Sound> sound;
        VoiceSettings settings;
        double position = 0;
        bool paused = false;
    };

    // Moves a playing voice `seconds` of real time on, at its pitch; false
    // once it reached the end of a sound it does not loop.
    static bool Move(VoiceState& voice, double seconds);
    // Moves every playing voice on and forgets those that ended; under mLock.
    void MoveAll(double seconds);

    mutable std::mutex mLock;
    std::map<Voice, VoiceState> mVoices;

private:
    Voice mLast = 0;
};

}  // namespace host::platform
