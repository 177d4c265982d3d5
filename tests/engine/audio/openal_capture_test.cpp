// Plays the engine clip through OpenAL Soft's wave-writer driver, which
// needs no sound card, and checks the captured pitch follows the pitch set
// on the source.
//
// OpenAL reads its configuration once per process, so each capture runs in
// a freshly started copy of this test binary (a "threadsafe" death test)
// with ALSOFT_CONF naming a config that selects the wave writer. The parent
// then reads the files back.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

void writeConfig(const fs::path& conf, const fs::path& wav) {
    std::ofstream out(conf, std::ios::trunc);
    out << "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\nfrequency=" << kDeviceRate
        << "\n[wave]\nfile=" << wav.string() << "\n";
}

// Runs in the child process. Exit code 0 when a capture was written.
int capture(const fs::path& conf, const fs::path& wav, float pitch) {
    std::error_code ignored;
    fs::remove(wav, ignored);
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    {
        AudioSystem audio(AudioSettings{AudioBackendKind::OpenAl, 4, 2});
        if (audio.silent()) {
            std::fprintf(stderr, "OpenAL wave writer did not open\n");
            return 3;
        }
        const SourceId engine = audio.createSource();
        audio.setClip(engine, synth::engineNote(1));
        audio.setLoop(engine, true);
        audio.setPitch(engine, pitch);
        audio.play(engine);
        // The wave writer mixes in real time; 0.6 s of sound is plenty. The
        // check below reads the pitch from the file, not from this wait.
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

TEST(OpenAlCapture, EnginePitchFollowsTheSourcePitch) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Log::setStderr(false);
    const fs::path dir = captureDir();
    const float pitches[] = {1.0f, 1.5f};
    double hz[2] = {0.0, 0.0};
    // Only the death tests run in the loop: each child re-runs this body up
    // to its own capture, so nothing before it may depend on earlier ones.
    for (int i = 0; i < 2; ++i) {
        const fs::path wav = dir / ("engine_" + std::to_string(i) + ".wav");
        const fs::path conf = dir / ("alsoft_" + std::to_string(i) + ".conf");
        writeConfig(conf, wav);
        EXPECT_EXIT(std::_Exit(capture(conf, wav, pitches[i])), ::testing::ExitedWithCode(0), "");
    }
    for (int i = 0; i < 2; ++i) {
        const fs::path wav = dir / ("engine_" + std::to_string(i) + ".wav");
        ASSERT_TRUE(fs::exists(wav)) << "no capture written to " << wav;
        hz[i] = capturedHz(wav);
    }
    fs::remove_all(dir);
    std::printf("captured %.2f Hz and %.2f Hz\n", hz[0], hz[1]);
    EXPECT_NEAR(hz[0], synth::kEngineBaseFrequency, synth::kEngineBaseFrequency * 0.03);
    EXPECT_NEAR(hz[1] / hz[0], 1.5, 1.5 * 0.03) << hz[0] << " Hz then " << hz[1] << " Hz";
}

}  // namespace
}  // namespace engine
