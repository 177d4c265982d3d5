// Drives level 1 headless at full throttle from the grid while OpenAL Soft's
// wave-writer driver records what the player hears, then reads the engine
// note's fundamental back from the recording: it must climb with the revs
// through first gear and fall at the shift to second, following the revs the
// car reported frame by frame. The pitch set on the source is never read.
//
// OpenAL reads its configuration once per process, so the drive runs in a
// freshly started copy of this binary (a "threadsafe" death test) with
// ALSOFT_CONF naming a config that selects the wave writer. The writer
// mixes in real time, so the drive is paced to the wall clock (a few seconds).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "common/game_setup.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_world.h"
#include "engine/audio/wav_file.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "kit/player/game_controller.h"
#include "kit/presentation/car_sfx.h"
#include "kit/vehicle/car_controller.h"
#include "pitch_estimate.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDeviceRate = 48000;
constexpr float kFrameDt = 1.0f / 60.0f;
constexpr float kMaxDriveSeconds = 9.0f;
constexpr float kAfterShiftSeconds = 1.2f;

fs::path captureDir() {
    const char* kVar = "VANDREL_NOTE_CAPTURE_DIR";
    if (std::getenv(kVar) == nullptr) {
        const auto name = "vandrel_engine_note_" + std::to_string(getpid());
        setenv(kVar, (fs::temp_directory_path() / name).c_str(), 1);
    }
    const fs::path dir = std::getenv(kVar);
    fs::create_directories(dir);
    return dir;
}

struct Sample {
    double audioSeconds = 0;  ///< wall time since the device opened
    float rpm = 0;
    int gear = 0;
};

// Runs in the child. Exit code 0 when the drive was recorded.
int drive(const fs::path& dir) {
    setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
    engine::Log::setStderr(false);
    engine::Random::global().setSeed(1);
    engine::PrefsStore prefs(dir / "prefs.json");
    engine::Prefs::setStore(&prefs);
    app::registerAll();
    std::ofstream trace(dir / "trace.csv", std::ios::trunc);
    {
        auto world = std::make_unique<engine::World>();
        engine::AudioSettings audio;
        audio.backend = engine::AudioBackendKind::OpenAl;
        engine::AudioWorld::install(*world, audio);
        const auto opened = std::chrono::steady_clock::now();
        if (engine::AudioWorld::of(*world).system().silent()) {
            std::fprintf(stderr, "OpenAL wave writer did not open\n");
            return 3;
        }
        std::string error;
        const fs::path content = app::defaultContentDir();
        if (!app::setUpScenes(*world, content, error) || !app::setUpInput(*world, content, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 4;
        }
        {
            std::ofstream script(dir / "throttle.json", std::ios::trunc);
            script << R"({ "events": [ {"type": "key", "key": "W", "time": 0.3, "until": 60} ] })";
        }
        auto script = engine::InputScript::load(dir / "throttle.json", error);
        if (!script) return 5;
        engine::Input::of(*world).setScript(std::move(script));
        if (!world->scenes().loadNow(1, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 6;
        }
        world->frame(kFrameDt);
        const Torvek::GameController* game = Torvek::GameController::Instance();
        Torvek::CarController* car = game ? game->PlayerCar1() : nullptr;
        if (!car) return 7;
        // Only the player's car is heard: the rivals on the grid would sing
        // the same note at their own revs.
        for (Torvek::CarSFX* sfx : world->findObjectsOfType<Torvek::CarSFX>()) {
            if (sfx->Vehicle() == car) continue;
            sfx->setEnabled(false);  // makes no tyre sources either
            for (engine::AudioSource* s :
                 sfx->gameObject().getComponentsInChildren<engine::AudioSource>())
                s->setEnabled(false);
        }

        const auto start = std::chrono::steady_clock::now();
        float shiftedAt = -1;
        for (int frame = 1; frame * kFrameDt < kMaxDriveSeconds; ++frame) {
            std::this_thread::sleep_until(start + std::chrono::duration<double>(frame * kFrameDt));
            world->frame(kFrameDt);
            const double heard =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
            trace << heard << "," << car->EngineRPM() << "," << car->CurrentGear() << "\n";
            const float t = frame * kFrameDt;
            if (shiftedAt < 0 && car->CurrentGear() >= 2) shiftedAt = t;
            if (shiftedAt >= 0 && t > shiftedAt + kAfterShiftSeconds) break;
        }
        trace << "minmax," << car->MinRPM() << "," << car->MaxRPM() << "\n";
    }  // closing the device finishes the file
    engine::Prefs::setStore(nullptr);
    return 0;
}

std::vector<Sample> readTrace(const fs::path& file, float& minRpm, float& maxRpm) {
    std::vector<Sample> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("minmax,", 0) == 0) {
            std::sscanf(line.c_str(), "minmax,%f,%f", &minRpm, &maxRpm);
            continue;
        }
        Sample s;
        if (std::sscanf(line.c_str(), "%lf,%f,%d", &s.audioSeconds, &s.rpm, &s.gear) == 3)
            out.push_back(s);
    }
    return out;
}

double pearson(const std::vector<double>& a, const std::vector<double>& b) {
    const double n = static_cast<double>(a.size());
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

TEST(Level1EngineNote, TheRecordedNoteClimbsWithTheRevsAndFallsAtTheShift) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = captureDir();
    const fs::path wav = dir / "level1.wav";
    {
        std::ofstream conf(dir / "alsoft.conf", std::ios::trunc);
        conf << "[general]\ndrivers=wave\nchannels=mono\nhrtf=false\nsample-type=int16\n"
             << "frequency=" << kDeviceRate << "\n[wave]\nfile=" << wav.string() << "\n";
    }
    EXPECT_EXIT(std::_Exit(drive(dir)), ::testing::ExitedWithCode(0), "");
    ASSERT_TRUE(fs::exists(wav));
    float minRpm = 0, maxRpm = 0;
    const std::vector<Sample> trace = readTrace(dir / "trace.csv", minRpm, maxRpm);
    ASSERT_GT(trace.size(), 60u);
    ASSERT_GT(maxRpm, minRpm);

    const engine::WavLoadResult loaded = engine::wav::load(wav.string());
    ASSERT_NE(loaded.clip, nullptr) << loaded.error;
    ASSERT_EQ(loaded.clip->sampleRate(), kDeviceRate);
    const auto pcm = loaded.clip->samples();

    // The note heard around a frame: 0.1 s of the recording centred on it.
    const auto measure = [&](double seconds) {
        const auto window = static_cast<std::size_t>(0.1 * kDeviceRate);
        const double first = seconds * kDeviceRate - window / 2.0;
        if (first < 0 || first + window >= pcm.size()) return 0.0;
        return audio_test::fundamentalHz(pcm.subspan(static_cast<std::size_t>(first), window),
                                         kDeviceRate, 35.0, 220.0);
    };

    // First gear from 40 % of the rev range up to the shift, then second gear.
    std::size_t shift = 0;
    while (shift < trace.size() && trace[shift].gear < 2) ++shift;
    ASSERT_LT(shift, trace.size()) << "the car never shifted into second";
    const float from = minRpm + 0.4f * (maxRpm - minRpm);
    std::vector<double> rpm, hz;
    for (std::size_t i = 0; i + 6 < shift; i += 3) {
        if (trace[i].gear != 1 || trace[i].rpm < from) continue;
        const double f = measure(trace[i].audioSeconds);
        if (f <= 0) continue;
        rpm.push_back(trace[i].rpm);
        hz.push_back(f);
    }
    ASSERT_GE(rpm.size(), 5u) << "too little of first gear was recorded";
    const double r = pearson(rpm, hz);
    EXPECT_GT(r, 0.9) << "the note does not follow the revs";
    EXPECT_GT(hz.back(), 1.2 * hz.front()) << hz.front() << " Hz then " << hz.back() << " Hz";

    // Around the shift: the revs fall, and so does the note.
    double before = 0, after = 0;
    float rpmBefore = 0, rpmAfter = 1e9f;
    for (std::size_t i = shift > 12 ? shift - 12 : 0; i < shift; ++i) {
        if (trace[i].rpm > rpmBefore) rpmBefore = trace[i].rpm, before = trace[i].audioSeconds;
    }
    for (std::size_t i = shift; i < std::min(trace.size(), shift + 40); ++i)
        if (trace[i].rpm < rpmAfter) rpmAfter = trace[i].rpm, after = trace[i].audioSeconds;
    const double hzBefore = measure(before), hzAfter = measure(after);
    EXPECT_LT(hzAfter, 0.9 * hzBefore) << hzBefore << " Hz at " << rpmBefore << " rpm, then "
                                       << hzAfter << " Hz at " << rpmAfter << " rpm";
    // The note heard is the one the revs ask for: 50 Hz at idle to 150 Hz at
    // the limit, within the width of the measurement.
    for (std::size_t i = 0; i < rpm.size(); ++i) {
        const double expected = 100.0 * (0.5 + (rpm[i] - minRpm) / (maxRpm - minRpm));
        EXPECT_NEAR(hz[i], expected, 0.06 * expected) << rpm[i] << " rpm";
    }
    std::printf(
        "first gear: %.1f Hz at %.0f rpm to %.1f Hz at %.0f rpm (r = %.3f); shift: %.1f Hz at "
        "%.0f rpm to %.1f Hz at %.0f rpm\n",
        hz.front(), rpm.front(), hz.back(), rpm.back(), r, hzBefore, rpmBefore, hzAfter, rpmAfter);
    fs::remove_all(dir);
}

}  // namespace
