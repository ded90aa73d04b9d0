#include "MediaInfo.h"

#include <array>
#include <stdexcept>

namespace host::gamepack {
namespace {

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::uint64_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

[[noreturn]] void Refuse(const std::string& name, const char* what) {
    throw std::runtime_error(name + " is not " + what);
}

std::pair<std::uint32_t, std::uint32_t> PngSize(std::string_view bytes, const std::string& name) {
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") Refuse(name, "a PNG picture");
    return {BigEndian(bytes, 16, 4), BigEndian(bytes, 20, 4)};
}

// Segments follow the start marker, each FF, a marker byte and a 16-bit
// length that counts itself; a start-of-frame marker (C0-CF but C4, C8 and
// CC) holds precision, height and width.
std::pair<std::uint32_t, std::uint32_t> JpegSize(std::string_view bytes, const std::string& name) {
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF) break;
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const auto length = BigEndian(bytes, at + 2, 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && length >= 7 && at + 9 <= bytes.size())
            return {BigEndian(bytes, at + 7, 2), BigEndian(bytes, at + 5, 2)};
        if (marker == 0xD9 || marker == 0xDA || length < 2) break;  // end or scan data before any frame
        at += 2 + length;
    }
    Refuse(name, "a JPEG picture with a frame header");
}

float WavLength(std::string_view bytes, const std::string& name) {
    if (bytes.size() < 12 || bytes.substr(8, 4) != "WAVE") Refuse(name, "a WAV sound");
    std::uint64_t byteRate = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const auto id = bytes.substr(at, 4);
        const auto size = LittleEndian(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) byteRate = LittleEndian(bytes, body + 8, 4);
        if (id == "data") {
            if (byteRate == 0) break;
            // A stream written without knowing its length may give more than the file holds.
            const auto data = std::min<std::uint64_t>(size, bytes.size() - body);
            return static_cast<float>(static_cast<double>(data) / static_cast<double>(byteRate));
        }
        at = body + size + (size & 1);
    }
    Refuse(name, "a WAV sound with a format chunk before its data");
}

float OggLength(std::string_view bytes, const std::string& name) {
    constexpr std::size_t kPageHeader = 27;
    std::uint64_t rate = 0, granule = 0;
    std::uint32_t serial = 0;
    std::size_t at = 0;
    while (at + kPageHeader <= bytes.size() && bytes.substr(at, 4) == "OggS") {
        const std::size_t segments = static_cast<unsigned char>(bytes[at + 26]);
        if (at + kPageHeader + segments > bytes.size()) break;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += static_cast<unsigned char>(bytes[at + kPageHeader + i]);
        const std::size_t start = at + kPageHeader + segments;
        if (at == 0) {
            // The identification header: 1, "vorbis", version, channels, sample rate.
            if (body < 16 || start + 16 > bytes.size() || bytes.substr(start, 7) != "\x01vorbis") break;
            serial = static_cast<std::uint32_t>(LittleEndian(bytes, at + 14, 4));
            rate = LittleEndian(bytes, start + 12, 4);
        } else if (LittleEndian(bytes, at + 14, 4) == serial) {
            const auto position = LittleEndian(bytes, at + 6, 8);
            if (position != ~std::uint64_t{0}) granule = position;  // all ones: no packet ends on the page
        }
        at = start + body;
    }
    if (rate == 0) Refuse(name, "an Ogg Vorbis sound");
    return static_cast<float>(static_cast<double>(granule) / static_cast<double>(rate));
}

// One MPEG audio frame's header.
struct Mp3Frame {
    std::size_t bytes = 0;
    std::uint32_t samples = 0, rate = 0;
    std::size_t sideInfo = 0;  // bytes between the header and a Layer III frame's data
};

bool ReadFrame(std::uint32_t header, Mp3Frame& frame) {
    static constexpr std::array<std::array<std::uint16_t, 15>, 5> kKbps{{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG 1, layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG 1, layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG 1, layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG 2 and 2.5, layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG 2 and 2.5, layers II and III
    }};
    static constexpr std::array<std::uint32_t, 3> kMpeg1Rates{44100, 48000, 32000};
    if (header >> 21 != 0x7FF) return false;
    const auto version = header >> 19 & 3;  // 0: 2.5, 2: 2, 3: 1
    const auto layer = 4 - (header >> 17 & 3);  // 1, 2, 3; 4 is reserved
    const auto bitrate = header >> 12 & 0xF;
    const auto rateIndex = header >> 10 & 3;
    if (version == 1 || layer == 4 || bitrate == 0 || bitrate == 15 || rateIndex == 3) return false;
    const bool mpeg1 = version == 3;
    const bool mono = (header >> 6 & 3) == 3;
    frame.rate = kMpeg1Rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const std::uint32_t kbps = kKbps[mpeg1 ? layer - 1 : layer == 1 ? 3 : 4][bitrate];
    const std::uint32_t padding = header >> 9 & 1;
    if (layer == 1) {
        frame.samples = 384;
        frame.bytes = (12 * kbps * 1000 / frame.rate + padding) * 4;
    } else {
        frame.samples = layer == 3 && !mpeg1 ? 576 : 1152;
        frame.bytes = frame.samples / 8 * kbps * 1000 / frame.rate + padding;
    }
    frame.sideInfo = layer != 3 ? 0 : mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return true;
}

float Mp3Length(std::string_view bytes, const std::string& name) {
    std::size_t at = 0;
    if (bytes.size() >= 10 && bytes.substr(0, 3) == "ID3") {
        std::size_t tag = 0;  // four 7-bit bytes
        for (std::size_t i = 6; i < 10; ++i) tag = tag << 7 | (static_cast<unsigned char>(bytes[i]) & 0x7F);
        at = 10 + tag + ((static_cast<unsigned char>(bytes[5]) & 0x10) ? 10 : 0);
    }
    double seconds = 0;
    bool first = true;
    Mp3Frame frame;
    while (at + 4 <= bytes.size() && ReadFrame(BigEndian(bytes, at, 4), frame) && at + frame.bytes <= bytes.size()) {
        // An encoder's "Xing" or "Info" frame in front describes the stream and holds no sound.
        const auto tag = bytes.substr(at + 4 + frame.sideInfo, 4);
        if (!(first && (tag == "Xing" || tag == "Info"))) seconds += static_cast<double>(frame.samples) / frame.rate;
        first = false;
        at += frame.bytes;
    }
    if (first) Refuse(name, "an MP3 sound");
    return static_cast<float>(seconds);
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> MediaInfo::PictureSize(std::string_view bytes, const std::string& name) {
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return PngSize(bytes, name);
    if (bytes.starts_with("\xFF\xD8")) return JpegSize(bytes, name);
    Refuse(name, "a PNG or JPEG picture");
}

float MediaInfo::SoundLength(std::string_view bytes, const std::string& name) {
    if (bytes.starts_with("RIFF")) return WavLength(bytes, name);
    if (bytes.starts_with("OggS")) return OggLength(bytes, name);
    return Mp3Length(bytes, name);
}

}  // namespace host::gamepack
