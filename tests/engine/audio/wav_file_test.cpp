/*
 * Checks WAV writing and reading, and how AudioClip cleans and converts samples. Byte streams are
 * assembled in memory with WavBytes and given to wav::parse, while the round trip and the missing
 * file go through wav::load. Both hand back a result holding a clip or, on refusal, a null clip
 * and an error text. The tests that expect success therefore assert on the clip before using it
 * and print the error if it is absent.
 */
#include "engine/audio/wav_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Builds a WAV byte stream piece by piece so tests can break it on purpose.
struct WavBytes {
    // Open to direct appends, for bytes the helpers do not cover, such as a pad byte or one 8-bit
    // sample.
    std::vector<std::uint8_t> bytes;
    void tag(const char* t) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(t[i]));
    }
    // Low byte first, as RIFF requires, whatever the byte order of the host: 0xFFFE is stored as
    // FE FF.
    void u16(std::uint16_t v) {
        bytes.push_back(v & 0xFF);
        bytes.push_back(v >> 8);
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back((v >> (8 * i)) & 0xFF);
    }
    // Byte rate and frame size are derived from the arguments: 2 channels of 16 bits at 8000 Hz
    // give 32000 bytes a second and 4 bytes a frame.
    void format(std::uint16_t code, std::uint16_t channels, std::uint32_t rate,
                std::uint16_t bits) {
        tag("fmt ");
        u32(16);
        u16(code);
        u16(channels);
        u32(rate);
        u32(rate * channels * bits / 8);
        u16(channels * bits / 8);
        u16(bits);
    }
    // The RIFF size stays 0 even after chunks are added, so tests that expect a clip also rely on
    // parse accepting that value.
    static WavBytes header() {
        WavBytes w;
        w.tag("RIFF");
        w.u32(0);
        w.tag("WAVE");
        return w;
    }
};

TEST(WavFile, WriteThenLoadGivesTheSameSamples) {
    std::vector<float> samples(500);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.9f * std::sin(0.05f * i);
    const auto clip = AudioClip::fromSamples("tone", 22050, samples);
    const auto path =
        (std::filesystem::temp_directory_path() / "vandrel_wav_roundtrip.wav").string();
    ASSERT_TRUE(wav::write(path, *clip));
    const WavLoadResult loaded = wav::load(path);
    ASSERT_NE(loaded.clip, nullptr) << loaded.error;
    EXPECT_EQ(loaded.clip->name(), "vandrel_wav_roundtrip");
    EXPECT_EQ(loaded.clip->sampleRate(), 22050);
    ASSERT_EQ(loaded.clip->sampleCount(), samples.size());
    // The tolerance is about two 16-bit steps (1/32768 each), because rounding to 16 bits rules
    // out exact equality.
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_NEAR(loaded.clip->samples()[i], samples[i], 1.0f / 16000.0f);
    EXPECT_NEAR(loaded.clip->lengthSeconds(), 500.0f / 22050.0f, 1e-7f);
    std::filesystem::remove(path);
}

TEST(WavFile, StereoIsMixedDownAndOddChunksAreSkipped) {
    WavBytes w = WavBytes::header();
    w.tag("LIST");  // an odd-sized chunk with its pad byte
    // The size says 3 but 4 bytes follow, since chunks begin on even offsets. A reader that
    // skipped just 3 would look for the next tag one byte too early.
    w.u32(3);
    w.bytes.insert(w.bytes.end(), {1, 2, 3, 0});
    w.format(1, 2, 8000, 16);
    w.tag("data");
    // Two frames of 4 bytes. Mixing averages the channels: (0.5 + 0) / 2 = 0.25 and (-0.5 - 0.5) /
    // 2 = -0.5.
    w.u32(8);
    w.u16(16384);
    w.u16(0);  // frame 1: 0.5, 0
    w.u16(static_cast<std::uint16_t>(-16384));
    w.u16(static_cast<std::uint16_t>(-16384));  // frame 2: -0.5, -0.5
    const WavLoadResult r = wav::parse("mix", w.bytes);
    ASSERT_NE(r.clip, nullptr) << r.error;
    ASSERT_EQ(r.clip->sampleCount(), 2u);
    EXPECT_FLOAT_EQ(r.clip->samples()[0], 0.25f);
    EXPECT_FLOAT_EQ(r.clip->samples()[1], -0.5f);
}

TEST(WavFile, ExtensiblePcmIsAccepted) {
    WavBytes w = WavBytes::header();
    w.tag("fmt ");
    // Written by hand because format() is fixed at 16 bytes. Here 16 plain bytes, a 2-byte
    // extension size and the 22 bytes it announces make 40.
    w.u32(40);
    w.u16(0xFFFE);
    w.u16(1);
    w.u32(48000);
    w.u32(96000);
    w.u16(2);
    w.u16(16);
    w.u16(22);
    w.u16(16);
    w.u32(4);
    w.u16(1);  // sub-format GUID begins with PCM's code
    for (int i = 0; i < 14; ++i) w.bytes.push_back(0);
    w.tag("data");
    w.u32(2);
    w.u16(8192);
    const WavLoadResult r = wav::parse("ext", w.bytes);
    ASSERT_NE(r.clip, nullptr) << r.error;
    EXPECT_EQ(r.clip->sampleRate(), 48000);
    EXPECT_FLOAT_EQ(r.clip->samples()[0], 0.25f);
}

struct BadCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason;
};

std::vector<BadCase> badCases() {
    std::vector<BadCase> cases;
    cases.push_back({"empty", {}, "not a RIFF/WAVE file"});
    {
        WavBytes w = WavBytes::header();
        w.format(1, 1, 8000, 8);
        w.tag("data");
        w.u32(1);
        w.bytes.push_back(0);
        cases.push_back({"eight bit", w.bytes, "only 16-bit"});
    }
    {
        WavBytes w = WavBytes::header();
        // This stream also has 32-bit samples and no data chunk, yet the reason wanted is the
        // coding.
        w.format(3, 1, 8000, 32);
        cases.push_back({"float", w.bytes, "only PCM"});
    }
    {
        WavBytes w = WavBytes::header();
        w.format(1, 1, 8000, 16);
        w.tag("data");
        w.u32(1000);
        w.u16(0);
        cases.push_back({"truncated data", w.bytes, "past the end"});
    }
    {
        WavBytes w = WavBytes::header();
        w.format(1, 1, 8000, 16);
        cases.push_back({"no data", w.bytes, "no data chunk"});
    }
    {
        WavBytes w = WavBytes::header();
        w.format(1, 1, 0, 16);
        w.tag("data");
        // An empty data chunk is present, so the refusal cannot be put down to a missing one.
        w.u32(0);
        cases.push_back({"zero rate", w.bytes, "sample rate"});
    }
    return cases;
}

TEST(WavFile, BadFilesAreRefusedWithAReason) {
    for (const BadCase& c : badCases()) {
        const WavLoadResult r = wav::parse("bad.wav", c.bytes);
        EXPECT_EQ(r.clip, nullptr) << c.what;
        EXPECT_NE(r.error.find("bad.wav: "), std::string::npos) << c.what << ": " << r.error;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << ": " << r.error;
    }
}

TEST(WavFile, MissingFileNamesThePath) {
    // The error carries the path as given, whereas a loaded clip is named after the file without
    // directory or extension.
    const WavLoadResult r = wav::load("/nonexistent/dir/x.wav");
    EXPECT_EQ(r.clip, nullptr);
    EXPECT_EQ(r.error, "/nonexistent/dir/x.wav: cannot open file");
}

TEST(AudioClip, SamplesAreSanitisedAndInt16Converted) {
    // Finite values are clamped to -1..1, but NaN and infinity become 0. Clamping alone would turn
    // infinity into 1.
    const float raw[] = {2.0f, -3.0f, NAN, INFINITY, 0.5f};
    const auto clip = AudioClip::fromSamples("raw", 100, raw);
    const std::vector<float> got(clip->samples().begin(), clip->samples().end());
    EXPECT_EQ(got, (std::vector<float>{1.0f, -1.0f, 0.0f, 0.0f, 0.5f}));
    EXPECT_FLOAT_EQ(clip->lengthSeconds(), 0.05f);

    // Dividing by 32768 maps -32768 to exactly -1 and 16384 to 0.5.
    const std::int16_t ints[] = {-32768, 0, 16384};
    const auto fromInts = AudioClip::fromInt16("ints", 8000, ints);
    EXPECT_FLOAT_EQ(fromInts->samples()[0], -1.0f);
    EXPECT_FLOAT_EQ(fromInts->samples()[2], 0.5f);
    EXPECT_NE(fromInts->serial(), clip->serial());
}

}  // namespace
}  // namespace engine
