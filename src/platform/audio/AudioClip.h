#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/object/TypeInfo.h"

namespace host::platform {

class AudioOutput;
class Sound;

// A sound as its bundle holds it: the encoded bytes (WAV, Ogg Vorbis or MP3)
// and the length in seconds. It lives as long as a script, a source or a
// table holds it.
class AudioClip : public Object, public std::enable_shared_from_this<AudioClip> {
    HOST_OBJECT(AudioClip, Object)

public:
    // `owner` keeps the bytes alive: the bundle they were read from. A length
    // that is not a finite number of seconds, 0 or more, reads as 0.
    AudioClip(std::string name, std::string_view bytes, double length, std::shared_ptr<const void> owner);

    const std::string& Name() const { return mName; }
    double Length() const { return mLength; }
    std::string_view Bytes() const { return mBytes; }

    // The clip as `output` plays it, decoded on first use; none when it
    // cannot be, which is found out once.
    std::shared_ptr<const Sound> Decoded(AudioOutput& output) const;

private:
    std::string mName;
    std::string_view mBytes;
    double mLength;
    std::shared_ptr<const void> mOwner;
    mutable const AudioOutput* mDecodedBy = nullptr;
    mutable std::shared_ptr<const Sound> mSound;
};

}  // namespace host::platform
