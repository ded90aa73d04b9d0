#include "platform/backend/desktop/PcmSound.h"

#include <SDL.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/Log.h"

namespace host::platform::desktop {
namespace {

// What a decoder made: interleaved samples with their layout, or why not.
struct Decoded {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;
    std::string failure;
};

// Encoded bytes read from memory by the decoders' callbacks.
struct MemoryReader {
    std::string_view bytes;
    size_t at = 0;

    size_t Read(void* out, size_t size) {
        size = std::min(size, bytes.size() - at);
        std::memcpy(out, bytes.data() + at, size);
        at += size;
        return size;
    }
    long Seek(long long offset, int whence) {
        const long long base = whence == SEEK_SET   ? 0
                               : whence == SEEK_CUR ? static_cast<long long>(at)
                                                    : static_cast<long long>(bytes.size());
        if (offset < -base || offset > static_cast<long long>(bytes.size()) - base) return -1;
        at = static_cast<size_t>(base + offset);
        return static_cast<long>(at);
    }
};

// Whether every chunk after the RIFF header ends inside the file. SDL takes
// the memory a chunk's header claims before it reads the chunk, so a damaged
// length would ask for gigabytes.
bool ChunksFit(std::string_view bytes) {
    for (size_t at = 12; at + 8 <= bytes.size();) {
        std::uint32_t length = 0;
        for (int i = 3; i >= 0; --i)
            length = length << 8 | static_cast<std::uint8_t>(bytes[at + 4 + static_cast<size_t>(i)]);
        if (length > bytes.size() - at - 8) return false;
        at += 8 + length + (length & 1);  // chunks are padded to an even length
    }
    return true;
}

Decoded Wav(std::string_view bytes) {
    Decoded out;
    if (!ChunksFit(bytes)) {
        out.failure = "a WAVE chunk runs past the end of the file";
        return out;
    }
    SDL_AudioSpec wav;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &wav, &buffer, &length)) {
        out.failure = SDL_GetError();
        return out;
    }
    SDL_AudioStream* stream = SDL_NewAudioStream(wav.format, wav.channels, wav.freq, AUDIO_F32SYS, 2, wav.freq);
    if (stream && SDL_AudioStreamPut(stream, buffer, static_cast<int>(length)) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        out.samples.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
        const int got =
            SDL_AudioStreamGet(stream, out.samples.data(), static_cast<int>(out.samples.size() * sizeof(float)));
        out.samples.resize(got > 0 ? static_cast<size_t>(got) / sizeof(float) : 0);
        out.rate = wav.freq;
        out.channels = 2;
    } else {
        out.failure = SDL_GetError();
    }
    SDL_FreeAudioStream(stream);
    SDL_FreeWAV(buffer);
    return out;
}

Decoded Ogg(std::string_view bytes) {
    Decoded out;
    MemoryReader reader{bytes};
    const ov_callbacks callbacks{
        [](void* data, size_t size, size_t count, void* source) {
            return size == 0 ? 0 : static_cast<MemoryReader*>(source)->Read(data, size * count) / size;
        },
        [](void* source, ogg_int64_t offset, int whence) {
            return static_cast<MemoryReader*>(source)->Seek(offset, whence) < 0 ? -1 : 0;
        },
        nullptr,
        [](void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->at); },
    };
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
        out.failure = "not an Ogg Vorbis stream";
        return out;
    }
    const vorbis_info* info = ov_info(&file, -1);
    out.rate = static_cast<int>(info->rate);
    out.channels = info->channels;
    for (;;) {
        float** channels = nullptr;
        int section = 0;
        const long frames = ov_read_float(&file, &channels, 4096, &section);
        if (frames == 0) break;
        if (frames == OV_HOLE) continue;  // a gap in the data: the decoder goes on after it
        if (frames < 0) {
            out.failure = "damaged Ogg Vorbis data";
            break;
        }
        // Later links of a chained stream may have other layouts; the first one's channels are kept.
        const int present = ov_info(&file, section)->channels;
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < out.channels; ++c) out.samples.push_back(c < present ? channels[c][i] : 0.0f);
    }
    ov_clear(&file);
    return out;
}

Decoded Mp3(std::string_view bytes) {
    Decoded out;
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (!handle) {
        out.failure = "no MP3 decoder";
        return out;
    }
    MemoryReader reader{bytes};
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0);
    mpg123_replace_reader_handle(
        handle,
        [](void* source, void* data, size_t size) {
            return static_cast<mpg123_ssize_t>(static_cast<MemoryReader*>(source)->Read(data, size));
        },
        [](void* source, off_t offset, int whence) {
            return static_cast<off_t>(static_cast<MemoryReader*>(source)->Seek(offset, whence));
        },
        nullptr);
    if (mpg123_open_handle(handle, &reader) != MPG123_OK) {
        out.failure = mpg123_strerror(handle);
        mpg123_delete(handle);
        return out;
    }
    float block[4608];
    for (;;) {
        size_t done = 0;
        const int status = mpg123_read(handle, block, sizeof block, &done);
        out.samples.insert(out.samples.end(), block, block + done / sizeof(float));
        if (status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int encoding = 0;
            mpg123_getformat(handle, &rate, &out.channels, &encoding);
            out.rate = static_cast<int>(rate);
        } else if (status == MPG123_DONE) {
            break;
        } else if (status != MPG123_OK) {
            out.failure = mpg123_strerror(handle);
            break;
        }
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return out;
}

// Left and right from the first two channels; mono on both sides.
std::vector<float> Stereo(const Decoded& sound) {
    if (sound.channels == 2) return sound.samples;
    const size_t frames = sound.samples.size() / static_cast<size_t>(sound.channels);
    std::vector<float> stereo(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const float* frame = &sound.samples[i * static_cast<size_t>(sound.channels)];
        stereo[2 * i] = frame[0];
        stereo[2 * i + 1] = sound.channels > 1 ? frame[1] : frame[0];
    }
    return stereo;
}

}  // namespace

PcmSound::PcmSound(int rate, std::vector<float> samples)
    : Sound(static_cast<double>(samples.size() / 2) / rate), mRate(rate), mSamples(std::move(samples)) {}

std::shared_ptr<const PcmSound> PcmSound::Decode(std::string_view name, std::string_view bytes) {
    Decoded sound;
    if (bytes.size() > INT_MAX)
        sound.failure = "too large";
    else if (bytes.starts_with("RIFF"))
        sound = Wav(bytes);
    else if (bytes.starts_with("OggS"))
        sound = Ogg(bytes);
    else
        sound = Mp3(bytes);
    if (sound.failure.empty() && (sound.rate <= 0 || sound.channels <= 0 || sound.samples.empty()))
        sound.failure = "no sound in it";
    if (!sound.failure.empty()) {
        Log::Error("Cannot decode the sound " + std::string(name) + ": " + sound.failure);
        return nullptr;
    }
    return std::make_shared<PcmSound>(sound.rate, Stereo(sound));
}

}  // namespace host::platform::desktop
