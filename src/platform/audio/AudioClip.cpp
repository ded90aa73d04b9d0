#include "platform/audio/AudioClip.h"

#include <cmath>

#include "platform/backend/AudioOutput.h"
#include "platform/lua/TypeBuilder.h"

namespace host::platform {

HOST_DESCRIBE(AudioClip) { type.Property("name", &AudioClip::Name).Property("length", &AudioClip::Length); }

AudioClip::AudioClip(std::string name, std::string_view bytes, double length, std::shared_ptr<const void> owner)
    : mName(std::move(name)),
      mBytes(bytes),
      mLength(std::isfinite(length) && length > 0 ? length : 0),
      mOwner(std::move(owner)) {}

std::shared_ptr<const Sound> AudioClip::Decoded(AudioOutput& output) const {
    if (mDecodedBy != &output) {
        mSound = output.Decode(mName, mBytes, mLength);
        mDecodedBy = &output;
    }
    return mSound;
}

}  // namespace host::platform
