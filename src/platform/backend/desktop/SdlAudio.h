#pragma once

#include <cstdint>

#include "platform/backend/AudioOutput.h"

namespace host::platform::desktop {

// Sound through SDL's own audio device, decoded and mixed here. SDL2_mixer
// was the other way; it has no pitch, decodes only once a device is open
// (so neither in tests nor without a device) and keeps play positions to
// itself, where they must follow the engine's clock when there is no device.
//
// The device opens at the first Play. Without one, or once it is lost, the
// game goes on silently, with one log line, and the voices move on with the
// engine's clock.
class SdlAudio final : public AudioOutput {
public:
    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    std::shared_ptr<const Sound> Decode(std::string_view name, std::string_view bytes, double seconds) override;
    Voice Play(std::shared_ptr<const Sound> sound, VoiceSettings settings) override;
    void Advance(double seconds) override;

    // Writes the next `frames` stereo frames at `rate` of every playing voice
    // into `out`, mixed, and moves the voices on: what the device's thread
    // runs.
    void Mix(float* out, int frames, int rate);
    bool HasDevice() const { return mDevice != 0; }

private:
    void Open();
    void Close();

    bool mTried = false;
    bool mSubsystem = false;    // SDL's audio part was started here
    std::uint32_t mDevice = 0;  // SDL's id of the open device
    int mRate = 0;
};

}  // namespace host::platform::desktop
