#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/backend/AudioOutput.h"

namespace host::platform::desktop {

// A sound decoded to stereo frames of 32-bit floats at its own rate.
class PcmSound final : public Sound {
public:
    // Interleaved left and right samples; rate > 0.
    PcmSound(int rate, std::vector<float> samples);

    int Rate() const { return mRate; }
    const std::vector<float>& Samples() const { return mSamples; }
    size_t Frames() const { return mSamples.size() / 2; }

    // WAV (through SDL), Ogg Vorbis (libvorbisfile) or MP3 (libmpg123), told
    // apart by their first bytes; none, with an error line naming the sound,
    // when the bytes do not decode.
    static std::shared_ptr<const PcmSound> Decode(std::string_view name, std::string_view bytes);

private:
    int mRate;
    std::vector<float> mSamples;
};

}  // namespace host::platform::desktop
