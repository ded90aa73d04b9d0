#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/backend/AudioOutput.h"
#include "platform/scene/Component.h"

namespace host::platform {

// Plays its clip through the back end's audio output, once or in a loop,
// and other clips once beside it. Whatever it plays stops when the
// component is disabled or destroyed. Play positions follow the device, or
// the engine's clock where there is none (AudioClock).
class AudioSource : public Component {
    HOST_OBJECT(AudioSource, Component)

public:
    const std::shared_ptr<AudioClip>& Clip() const { return mClip; }
    // Another clip stops what the source played from the one before.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool Loop() const { return mLoop; }
    void SetLoop(bool loop);
    // Kept between 0 and 1; std::invalid_argument for a value that is not a number.
    float Volume() const { return mVolume; }
    void SetVolume(float volume);
    // Kept between 0 and 3; std::invalid_argument for a value that is not a number.
    float Pitch() const { return mPitch; }
    void SetPitch(float pitch);

    // Starts the clip from its beginning, in place of what it played from
    // it; a warning and nothing on a disabled source.
    void Play();
    // Pause and UnPause hold and release the one-shots too.
    void Pause();
    void UnPause();
    // Ends the clip and the one-shots.
    void Stop();
    // The clip or a one-shot is sounding (not paused, not at its end).
    bool IsPlaying() const;
    // Plays a clip once beside the source's own, at the source's volume
    // times volumeScale (1 when not given), with its pitch.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, std::optional<float> volumeScale);

    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    struct OneShot {
        AudioOutput::Voice voice;
        float scale;
    };

    // The installed back end's output, with the clock that moves its voices on.
    AudioOutput& Output();
    // Starts a clip on a voice; 0 when it cannot play.
    AudioOutput::Voice Start(const std::shared_ptr<AudioClip>& clip, VoiceSettings settings);
    bool CanPlay() const;
    void ApplySettings();
    void ForEachVoice(void (*action)(AudioOutput&, AudioOutput::Voice));
    // Forgets the one-shots that ended.
    void DropEndedOneShots();

    std::shared_ptr<AudioClip> mClip;
    bool mLoop = false;
    float mVolume = 1;
    float mPitch = 1;
    AudioOutput* mOutput = nullptr;  // once it played
    AudioOutput::Voice mVoice = 0;
    std::vector<OneShot> mOneShots;
};

}  // namespace host::platform
