// Plays the engine clip through OpenAL Soft's wave-writer driver, which
// needs no sound card, and checks that the captured pitch follows the pitch
// set on the source and that a 3D source is heard on the side the game's
// frame puts it.
//
// OpenAL reads its configuration once per process, so each capture runs in
// a freshly started copy of this test binary (a "threadsafe" death test)
// with ALSOFT_CONF naming a config that selects the wave writer. The parent
// then reads the files back.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sound_synth.h"
#include "engine/audio/wav_file.h"
#include "engine/core/log.h"
#include "pitch_estimate.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kDeviceRate = 48000;

// One folder per run, named by the parent and passed to the children through
// the environment, so runs side by side do not share files.
fs::path captureDir() {
    const char* kVar = "VANDREL_CAPTURE_DIR";
    if (std::getenv(kVar) == nullptr) {
        const auto name = "vandrel_openal_capture_" + std::to_string(getpid());
        setenv(kVar, (fs::temp_directory_path() / name).c_str(), 1);
    }
    const fs::path dir = std::getenv(kVar);
    fs::create_directories(dir);
    return dir;
}

// One capture: what plays and how the device is set up.
struct Take {
    float pitch = 1.0f;
    bool stereo = false;
    float spatialBlend = 0.0f;
    glm::vec3 sourcePosition{0.0f};               ///< m
    glm::vec3 listenerForward{0.0f, 0.0f, 1.0f};  ///< listener at the origin
};

const Take kTakes[] = {
    {1.0f},
    {1.5f},
    // A 3D source 3 m along +x: on the right of a listener facing +z, on
    // the left once the listener turns round to face -z.
    {1.0f, true, 1.0f, {3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    {1.0f, true, 1.0f, {3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
};

void writeConfig(const fs::path& conf, const fs::path& wav, bool stereo) {
    std::ofstream out(conf, std::ios::trunc);
    out << "[general]\ndrivers=wave\nchannels=" << (stereo ? "stereo" : "mono")
        << "\nstereo-mode=speakers\nhrtf=false\nsample-type=int16\nfrequency=" << kDeviceRate
        << "\n[wave]\nfile=" << wav.string() << "\n";
}

// Runs in the child process. Exit code 0 when a capture was written.
int capture(const fs::path& conf, const fs::path& wav, const Take& take) {
    std::error_code ignored;
    fs::remove(wav, ignored);
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    {
        AudioSystem audio(AudioSettings{AudioBackendKind::OpenAl, 4, 2});
        if (audio.silent()) {
            std::fprintf(stderr, "OpenAL wave writer did not open\n");
            return 3;
        }
        audio.setListenerOrientation(take.listenerForward, {0.0f, 1.0f, 0.0f});
        const SourceId engine = audio.createSource();
        audio.setClip(engine, synth::engineNote(1).deferred());
        audio.setLoop(engine, true);
        audio.setPitch(engine, take.pitch);
        audio.setSpatialBlend(engine, take.spatialBlend);
        audio.setPosition(engine, take.sourcePosition);
        audio.update(0.0f);
        audio.play(engine);
        // The wave writer mixes in real time; 0.6 s of sound is plenty. The
        // checks read pitch and balance from the file, not from this wait.
        for (int frame = 0; frame < 36; ++frame) {
            audio.update(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1000 / 60));
        }
        if (!audio.isPlaying(engine)) {
            std::fprintf(stderr, "looping engine source stopped on the device\n");
            return 4;
        }
    }  // closing the device finishes the file
    return 0;
}

// Root-mean-square level of the left and right channels of a stereo capture.
std::pair<double, double> channelLevels(const fs::path& wav) {
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 12;
    while (at + 8 <= bytes.size() && std::string(&bytes[at], 4) != "data") {
        std::uint32_t size;
        std::memcpy(&size, &bytes[at + 4], 4);
        at += 8 + size + (size & 1u);
    }
    double left = 0, right = 0;
    std::size_t frames = 0;
    for (std::size_t i = at + 8; i + 4 <= bytes.size(); i += 4, ++frames) {
        std::int16_t l, r;
        std::memcpy(&l, &bytes[i], 2);
        std::memcpy(&r, &bytes[i + 2], 2);
        left += double(l) * l;
        right += double(r) * r;
    }
    if (frames == 0) return {0.0, 0.0};
    return {std::sqrt(left / frames), std::sqrt(right / frames)};
}

double capturedHz(const fs::path& wav) {
    const WavLoadResult r = wav::load(wav.string());
    EXPECT_NE(r.clip, nullptr) << r.error;
    if (!r.clip) return 0.0;
    EXPECT_EQ(r.clip->sampleRate(), kDeviceRate);
    const auto s = r.clip->samples();
    std::size_t first = 0;
    while (first < s.size() && std::abs(s[first]) < 0.01f) ++first;
    // Skip the start-up of the mix and analyse a settled stretch.
    const std::size_t start = first + kDeviceRate / 20;
    const std::size_t length = kDeviceRate / 4;
    EXPECT_LT(start + length, s.size()) << "capture too short: " << s.size() << " samples";
    if (start + length >= s.size()) return 0.0;
    return audio_test::fundamentalHz(s.subspan(start, length), kDeviceRate, 40.0, 400.0);
}

TEST(OpenAlCapture, PitchAndDirectionReachTheDevice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Log::setStderr(false);
    const fs::path dir = captureDir();
    constexpr int kCount = static_cast<int>(std::size(kTakes));
    const auto wavOf = [&](int i) { return dir / ("take_" + std::to_string(i) + ".wav"); };
    // Only the death tests run in this loop: each child re-runs this body up
    // to its own capture, so nothing before it may depend on earlier ones.
    for (int i = 0; i < kCount; ++i) {
        const fs::path conf = dir / ("alsoft_" + std::to_string(i) + ".conf");
        writeConfig(conf, wavOf(i), kTakes[i].stereo);
        EXPECT_EXIT(std::_Exit(capture(conf, wavOf(i), kTakes[i])), ::testing::ExitedWithCode(0),
                    "");
    }
    for (int i = 0; i < kCount; ++i) ASSERT_TRUE(fs::exists(wavOf(i))) << wavOf(i);

    const double hz1 = capturedHz(wavOf(0));
    const double hz15 = capturedHz(wavOf(1));
    EXPECT_NEAR(hz1, synth::kEngineBaseFrequency, synth::kEngineBaseFrequency * 0.03);
    EXPECT_NEAR(hz15 / hz1, 1.5, 1.5 * 0.03) << hz1 << " Hz then " << hz15 << " Hz";

    const auto [facingLeft, facingRight] = channelLevels(wavOf(2));
    const auto [turnedLeft, turnedRight] = channelLevels(wavOf(3));
    EXPECT_GT(facingRight, 2.0 * facingLeft) << facingLeft << " / " << facingRight;
    EXPECT_GT(turnedLeft, 2.0 * turnedRight) << turnedLeft << " / " << turnedRight;
    std::printf(
        "captured %.2f Hz and %.2f Hz; right of the listener L/R %.0f/%.0f, turned %.0f/%.0f\n",
        hz1, hz15, facingLeft, facingRight, turnedLeft, turnedRight);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
