// Deferred clips handed to the worker are made there, once, ahead of their
// first play; with a sound device the audio system hands over every clip a
// source is given, and a silent one never makes any.

#include "engine/audio/clip_maker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A deferred clip that records how often and on which thread it was made.
struct Watched {
    std::atomic<int> makes{0};
    std::thread::id madeOn;
    std::shared_ptr<const AudioClip> clip;

    explicit Watched(std::size_t n = 100) {
        clip = AudioClip::deferred("watched", 1000, n, [this, n] {
            ++makes;
            madeOn = std::this_thread::get_id();
            return std::vector<float>(n, 0.5f);
        });
    }
};

// Holds the worker inside a clip's maker until released, so the test can
// change the queue behind it.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, open = false;

    std::shared_ptr<const AudioClip> clip() {
        return AudioClip::deferred("gate", 1000, 10, [this] {
            std::unique_lock lock(m);
            entered = true;
            cv.notify_all();
            cv.wait(lock, [this] { return open; });
            return std::vector<float>(10, 0.1f);
        });
    }
    void waitEntered() {
        std::unique_lock lock(m);
        cv.wait(lock, [this] { return entered; });
    }
    void release() {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
};

TEST(ClipMaker, MakesARequestedClipOnceOnItsOwnThread) {
    Watched a, b;
    ClipMaker maker;
    maker.request(a.clip);
    maker.request(a.clip);  // asked twice, made once
    maker.request(b.clip);
    maker.waitIdle();
    EXPECT_TRUE(a.clip->samplesMade());
    EXPECT_TRUE(b.clip->samplesMade());
    EXPECT_EQ(a.makes, 1);
    EXPECT_EQ(b.makes, 1);
    EXPECT_NE(a.madeOn, std::this_thread::get_id());
    EXPECT_FLOAT_EQ(a.clip->samples()[99], 0.5f);
    EXPECT_EQ(a.makes, 1);  // the later read finds them made
}

TEST(ClipMaker, SkipsAClipReleasedBeforeItsTurnAndIgnoresEmptyOrMadeOnes) {
    Gate gate;
    auto busy = gate.clip();
    auto released = std::make_unique<Watched>();
    std::weak_ptr<const AudioClip> watch = released->clip;
    const auto made = AudioClip::fromSamples("made", 1000, std::vector<float>(5, 0.2f));
    ClipMaker maker;
    maker.request(busy);
    gate.waitEntered();
    maker.request(released->clip);
    maker.request(made);
    maker.request(nullptr);
    released->clip.reset();  // the queue must not keep it alive
    EXPECT_TRUE(watch.expired());
    gate.release();
    maker.waitIdle();
    EXPECT_EQ(released->makes, 0);
    EXPECT_TRUE(busy->samplesMade());
}

TEST(ClipMaker, ClosingWithClipsStillQueuedFinishesTheOneBeingMade) {
    Gate gate;
    auto busy = gate.clip();
    Watched queued;
    std::thread opener;
    {
        ClipMaker maker;
        maker.request(busy);
        gate.waitEntered();
        maker.request(queued.clip);
        opener = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate.release();
        });
    }  // joins the worker once the gated clip is made
    opener.join();
    EXPECT_TRUE(busy->samplesMade());
    EXPECT_EQ(queued.makes, 0);  // dropped; a later play makes it
    EXPECT_EQ(queued.clip->samples().size(), 100u);
}

TEST(ClipMaker, ASilentSystemMakesNothingItIsGiven) {
    Log::setStderr(false);
    Watched w;
    AudioSystem audio(AudioSettings{AudioBackendKind::Null, 4, 2});
    const SourceId id = audio.createSource();
    audio.setClip(id, w.clip);
    audio.play(id);
    audio.update(0.02f);
    audio.finishMakingClips();
    EXPECT_FALSE(w.clip->samplesMade());
}

// OpenAL reads its configuration once per process, so the device run is a
// fresh copy of this binary (a "threadsafe" death test) using the
// wave-writer driver, which needs no sound card.
int withDevice(const fs::path& conf) {
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    Log::setStderr(false);
    Watched w(44100);
    AudioSystem audio(AudioSettings{AudioBackendKind::OpenAl, 4, 2});
    if (audio.silent()) return 3;
    const SourceId id = audio.createSource();
    audio.setClip(id, w.clip);  // given at load, long before it plays
    audio.finishMakingClips();
    if (!w.clip->samplesMade()) return 4;
    if (w.madeOn == std::this_thread::get_id()) return 5;
    audio.setLoop(id, true);
    audio.play(id);
    audio.update(0.02f);
    if (!audio.isPlaying(id)) return 6;
    return w.makes == 1 ? 0 : 7;
}

TEST(ClipMaker, WithASoundDeviceAClipGivenToASourceIsMadeOnTheWorker) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir =
        fs::temp_directory_path() / ("vandrel_clip_maker_" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        std::ofstream conf(dir / "alsoft.conf", std::ios::trunc);
        conf << "[general]\ndrivers=wave\nchannels=mono\nhrtf=false\nsample-type=int16\n"
             << "[wave]\nfile=" << (dir / "out.wav").string() << "\n";
    }
    EXPECT_EXIT(std::_Exit(withDevice(dir / "alsoft.conf")), ::testing::ExitedWithCode(0), "");
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace engine
