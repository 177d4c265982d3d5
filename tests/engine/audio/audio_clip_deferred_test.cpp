// A deferred clip makes its samples when first asked, once, and a silent
// audio system plays it (clock, end, loop) without ever asking.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sound_synth.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace engine {
namespace {

TEST(DeferredClip, MakesItsSamplesOnceOnFirstUseCutOrPaddedToItsLength) {
    struct Case {
        std::size_t declared, made;
    };
    for (const Case c : {Case{1000, 1000}, Case{1000, 600}, Case{1000, 1500}}) {
        SCOPED_TRACE(c.made);
        std::atomic<int> calls{0};
        auto clip = AudioClip::deferred("tone", 1000, c.declared, [&calls, n = c.made] {
            ++calls;
            return std::vector<float>(n, 2.0f);  // out of range: clamped as any clip's
        });
        EXPECT_FALSE(clip->samplesMade());
        EXPECT_EQ(clip->sampleCount(), c.declared);
        EXPECT_FLOAT_EQ(clip->lengthSeconds(), 1.0f);
        EXPECT_EQ(calls, 0);
        // Several threads ask at once: one makes, all see the same samples.
        std::vector<std::thread> threads;
        std::vector<const float*> seen(4);
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&, i] { seen[i] = clip->samples().data(); });
        for (auto& t : threads) t.join();
        EXPECT_EQ(calls, 1);
        for (const float* p : seen) EXPECT_EQ(p, seen[0]);
        ASSERT_EQ(clip->samples().size(), c.declared);
        EXPECT_TRUE(clip->samplesMade());
        const std::size_t filled = std::min(c.declared, c.made);
        EXPECT_FLOAT_EQ(clip->samples()[0], 1.0f);
        EXPECT_FLOAT_EQ(clip->samples()[filled - 1], 1.0f);
        if (filled < c.declared) {
            EXPECT_FLOAT_EQ(clip->samples()[filled], 0.0f);
        }
    }
}

TEST(DeferredClip, TheMusicIsMadeOnlyWhenAskedAndTheSameEachTime) {
    auto a = synth::musicLoop(1).deferred();
    auto b = synth::musicLoop(1).deferred();
    EXPECT_FALSE(a->samplesMade());
    EXPECT_NEAR(a->lengthSeconds(), 8.0f, 1e-4f);  // four bars at 120 beats a minute
    ASSERT_EQ(a->samples().size(), a->sampleCount());
    ASSERT_EQ(b->samples().size(), a->sampleCount());
    EXPECT_TRUE(std::equal(a->samples().begin(), a->samples().end(), b->samples().begin()));
    float peak = 0;
    for (float s : a->samples()) peak = std::max(peak, std::abs(s));
    EXPECT_NEAR(peak, 0.7f, 1e-3f);  // normalised, so not silence
}

TEST(DeferredClip, ASilentSystemPlaysItWithoutMakingIt) {
    Log::setStderr(false);
    AudioSystem audio(AudioSettings{AudioBackendKind::Null, 8, 4});
    auto clip = AudioClip::deferred("long", 1000, 1000, [] { return std::vector<float>(1000); });
    const SourceId id = audio.createSource();
    audio.setClip(id, clip);
    audio.play(id);
    for (int i = 0; i < 3; ++i) audio.update(0.25f);
    EXPECT_TRUE(audio.isPlaying(id));
    EXPECT_NEAR(audio.time(id), 0.75f, 1e-5f);
    audio.update(0.25f);
    EXPECT_FALSE(audio.isPlaying(id));  // its length ends it as any clip's
    EXPECT_FALSE(clip->samplesMade());
}

}  // namespace
}  // namespace engine
