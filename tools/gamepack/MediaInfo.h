#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace host::gamepack {

// What the bundles record of pictures and sounds, read from their headers
// without decoding them. Bytes that are not what the name says throw
// std::runtime_error naming the file.
class MediaInfo {
public:
    // Width and height of a PNG (its header chunk) or a JPEG (its frame marker).
    static std::pair<std::uint32_t, std::uint32_t> PictureSize(std::string_view bytes, const std::string& name);
    // Length in seconds of a WAV (its format and data chunks), an Ogg Vorbis
    // stream (its last granule position over the sample rate) or an MP3 (its
    // frames counted, so that variable bit rates come out right).
    static float SoundLength(std::string_view bytes, const std::string& name);
};

}  // namespace host::gamepack
