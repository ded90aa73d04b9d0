// The desktop back end's sound: decoding from memory, mixing, and running
// on without a device.
#include "platform/backend/desktop/SdlAudio.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/desktop/PcmSound.h"
#include "platform/base/Log.h"

namespace host::platform::desktop {
namespace {

constexpr float kAmplitude = 0.5f;
constexpr double kTone = 440;

float Tone(int frame, int rate) {
    return kAmplitude * static_cast<float>(std::sin(2 * std::numbers::pi * kTone * frame / rate));
}

void Put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// A tone as a 16-bit PCM WAV file of `channels` equal channels.
std::string Wav(int rate, int channels, int frames) {
    std::string data;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) Put(data, static_cast<std::uint16_t>(std::lround(Tone(i, rate) * 32767)), 2);
    std::string wav = "RIFF";
    Put(wav, static_cast<std::uint32_t>(36 + data.size()), 4);
    wav += "WAVEfmt ";
    Put(wav, 16, 4);
    Put(wav, 1, 2);  // PCM
    Put(wav, static_cast<std::uint32_t>(channels), 2);
    Put(wav, static_cast<std::uint32_t>(rate), 4);
    Put(wav, static_cast<std::uint32_t>(rate * channels * 2), 4);
    Put(wav, static_cast<std::uint32_t>(channels * 2), 2);
    Put(wav, 16, 2);
    wav += "data";
    Put(wav, static_cast<std::uint32_t>(data.size()), 4);
    return wav + data;
}

// A tone encoded by libvorbis.
std::string Ogg(int rate, int channels, int frames) {
    vorbis_info info;
    vorbis_info_init(&info);
    EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.3f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet headers[3];
    vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
    for (auto& header : headers) ogg_stream_packetin(&stream, &header);

    std::string out;
    ogg_page page;
    auto append = [&] {
        out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    };
    while (ogg_stream_flush(&stream, &page)) append();
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) append();
            }
        }
    };
    for (int at = 0; at < frames; at += 1024) {
        const int count = std::min(1024, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, count);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c) buffer[c][i] = Tone(at + i, rate);
        vorbis_analysis_wrote(&dsp, count);
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page)) append();
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// A tone encoded by LAME, with the tag that tells decoders its exact length.
std::string Mp3(int rate, int channels, int frames) {
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    EXPECT_EQ(lame_init_params(lame), 0);
    std::vector<short> pcm;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) pcm.push_back(static_cast<short>(std::lround(Tone(i, rate) * 32767)));
    std::vector<unsigned char> out(static_cast<size_t>(frames) * 5 / 4 + 7200 + 7200);
    int size = channels == 1
                   ? lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, out.data(), static_cast<int>(out.size()))
                   : lame_encode_buffer_interleaved(lame, pcm.data(), frames, out.data(), static_cast<int>(out.size()));
    size += lame_encode_flush(lame, out.data() + size, static_cast<int>(out.size()) - size);
    unsigned char tag[8192];
    const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    std::memcpy(out.data(), tag, tagSize);
    lame_close(lame);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(size));
}

// The root mean square of the left channel: a tone of amplitude a gives a / sqrt(2).
double LeftRms(const PcmSound& sound) {
    double sum = 0;
    for (size_t i = 0; i < sound.Frames(); ++i) sum += sound.Samples()[2 * i] * sound.Samples()[2 * i];
    return std::sqrt(sum / static_cast<double>(sound.Frames()));
}

TEST(PcmSoundTest, DecodesWavOggAndMp3FromMemory) {
    struct Case {
        const char* name;
        std::string bytes;
        int rate;
        double seconds;
        double lengthTolerance;  // in seconds: the lossy codecs pad
        double rmsTolerance;
    };
    const Case cases[] = {
        {"mono.wav", Wav(8000, 1, 4000), 8000, 0.5, 0, 0.001},
        {"stereo.wav", Wav(22050, 2, 22050), 22050, 1.0, 0, 0.001},
        {"mono.ogg", Ogg(22050, 1, 11025), 22050, 0.5, 0.001, 0.03},
        {"stereo.ogg", Ogg(44100, 2, 66150), 44100, 1.5, 0.001, 0.03},
        {"mono.mp3", Mp3(22050, 1, 22050), 22050, 1.0, 0.1, 0.03},
        {"stereo.mp3", Mp3(44100, 2, 44100), 44100, 1.0, 0.1, 0.03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedCapture log;
        const auto sound = PcmSound::Decode(c.name, c.bytes);
        ASSERT_NE(sound, nullptr) << (log->Lines().empty() ? "" : log->Lines()[0].text);
        EXPECT_EQ(sound->Rate(), c.rate);
        EXPECT_NEAR(sound->Seconds(), c.seconds, c.lengthTolerance + 1e-9);
        EXPECT_NEAR(LeftRms(*sound), kAmplitude / std::numbers::sqrt2, c.rmsTolerance);
        // Both sides carry the tone, mono ones too.
        const auto& samples = sound->Samples();
        const size_t middle = sound->Frames() / 2;
        EXPECT_NEAR(samples[2 * middle], samples[2 * middle + 1], 0.02);
        EXPECT_TRUE(log->Lines().empty());
    }
}

TEST(PcmSoundTest, BytesThatAreNoSoundGiveNoneWithALine) {
    const std::string wav = Wav(8000, 1, 800), ogg = Ogg(22050, 1, 2205);
    std::string endless = wav;  // its data chunk claims 4 GB: refused before SDL would reserve them
    endless.replace(40, 4, "\xf0\xff\xff\xff");
    for (const std::string& bytes :
         {std::string(), std::string("not a sound at all"), wav.substr(0, 30), ogg.substr(0, 40),
          std::string("RIFF\xff\xff\xff\xff"
                      "WAVEjunk"),
          endless}) {
        ScopedCapture log;
        EXPECT_EQ(PcmSound::Decode("sound/bad.mp3", bytes), nullptr);
        ASSERT_EQ(log->Lines().size(), 1u);
        EXPECT_EQ(log->Lines()[0].text.rfind("Cannot decode the sound sound/bad.mp3: ", 0), 0u) << log->Lines()[0].text;
    }
}

// SdlAudio with a driver that the test picks: "none" finds no device.
class SdlAudioTest : public testing::Test {
protected:
    static void UseDriver(const char* name) { SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, name, SDL_HINT_OVERRIDE); }
    void SetUp() override { UseDriver("none"); }
    void TearDown() override { SDL_ResetHint(SDL_HINT_AUDIODRIVER); }

    // A second of left 0.5, right -0.25 at 8 frames a second.
    static std::shared_ptr<const PcmSound> Steady() {
        std::vector<float> samples;
        for (int i = 0; i < 8; ++i) samples.insert(samples.end(), {0.5f, -0.25f});
        return std::make_shared<PcmSound>(8, std::move(samples));
    }
    std::vector<float> Mix(int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2, 7.0f);
        audio.Mix(out.data(), frames, 8);
        return out;
    }

    SdlAudio audio;
};

TEST_F(SdlAudioTest, WithoutADeviceTheGameGoesOnSilentlyOnTheEnginesClock) {
    ScopedCapture log;
    const auto first = audio.Play(Steady(), {});
    const auto second = audio.Play(Steady(), {.loop = true});
    EXPECT_FALSE(audio.HasDevice());
    ASSERT_EQ(log->Lines().size(), 1u) << "one line, however many sounds play";
    EXPECT_EQ(log->Lines()[0].text.rfind("No audio device (", 0), 0u) << log->Lines()[0].text;
    EXPECT_NE(log->Lines()[0].text.find("): the game runs without sound"), std::string::npos);

    audio.Advance(0.75);
    EXPECT_TRUE(audio.IsPlaying(first));
    audio.Advance(0.25);
    EXPECT_FALSE(audio.IsPlaying(first)) << "a second's sound ends after a second of the clock";
    audio.Advance(10);
    EXPECT_TRUE(audio.IsPlaying(second));
}

TEST_F(SdlAudioTest, MixingAddsTheVoicesAtTheirVolumeAndPitch) {
    audio.Play(Steady(), {.volume = 0.5f});
    auto out = Mix(2);
    EXPECT_EQ(out, (std::vector<float>{0.25f, -0.125f, 0.25f, -0.125f}));

    const auto fast = audio.Play(Steady(), {.pitch = 2});
    out = Mix(4);
    EXPECT_FLOAT_EQ(out[0], 0.75f) << "the two voices add up";
    EXPECT_FLOAT_EQ(out[1], -0.375f);
    EXPECT_FALSE(audio.IsPlaying(fast)) << "twice as fast: its second took four frames of 1/8 s, half a second";
    out = Mix(3);
    EXPECT_EQ(out, (std::vector<float>{0.25f, -0.125f, 0.25f, -0.125f, 0, 0})) << "the first voice ended after 1 s";

    const auto held = audio.Play(Steady(), {.loop = true});
    audio.Pause(held, true);
    EXPECT_EQ(Mix(1), (std::vector<float>{0, 0}));
    audio.Pause(held, false);
    out = Mix(20);
    EXPECT_FLOAT_EQ(out[38], 0.5f) << "a looping voice goes round";
    audio.Change(held, {.volume = 0});
    EXPECT_EQ(Mix(1), (std::vector<float>{0, 0}));
    EXPECT_TRUE(audio.IsPlaying(held));
    audio.Stop(held);
    EXPECT_FALSE(audio.IsLive(held));
}

TEST_F(SdlAudioTest, ADeviceMovesTheVoicesOnInsteadOfTheClock) {
    UseDriver("dummy");
    ScopedCapture log;
    const auto voice = audio.Play(Steady(), {.pitch = 3});
    ASSERT_TRUE(audio.HasDevice()) << (log->Lines().empty() ? "" : log->Lines()[0].text);
    EXPECT_TRUE(log->Lines().empty());
    const auto start = std::chrono::steady_clock::now();
    while (audio.IsPlaying(voice) && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(audio.IsPlaying(voice)) << "the device played it to its end";
}

}  // namespace
}  // namespace host::platform::desktop
