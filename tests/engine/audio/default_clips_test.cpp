// The game's clips are registered without being made: each knows its length
// up front and makes its samples when first asked, and those samples are
// exactly the ones the clip would have had if made straight away.

#include "engine/audio/default_clips.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/sound_synth.h"

namespace engine {
namespace {

TEST(DefaultClipsDeferred, EveryClipWaitsAndThenMakesTheSamplesItWouldHaveMadeAtOnce) {
    for (const std::uint32_t seed : {1u, 7u}) {
        SCOPED_TRACE(seed);
        const ClipMap deferred = makeDefaultClips(seed);
        const ClipMap now = makeDefaultClips(seed, ClipMaking::Now);
        ASSERT_EQ(deferred.size(), defaultClipInfos().size());
        ASSERT_EQ(now.size(), deferred.size());
        for (const DefaultClipInfo& info : defaultClipInfos()) {
            SCOPED_TRACE(info.name);
            const auto& later = deferred.at(info.name);
            const auto& made = now.at(info.name);
            EXPECT_FALSE(later->samplesMade());
            EXPECT_TRUE(made->samplesMade());
            // The length promised before making matches what the maker makes.
            ASSERT_EQ(later->sampleCount(), made->sampleCount());
            EXPECT_EQ(later->sampleRate(), made->sampleRate());
            const auto a = later->samples();
            const auto b = made->samples();
            ASSERT_EQ(a.size(), b.size());
            EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size_bytes()), 0);
        }
    }
}

// The variants whose length depends on an argument promise the length they
// make, not the first variant's.
TEST(DefaultClipsDeferred, ArgumentDependentLengthsMatchWhatIsMade) {
    const synth::Recipe recipes[] = {synth::impact(false, 3), synth::impact(true, 3),
                                     synth::backfire(1, 3),   synth::backfire(2, 3),
                                     synth::backfire(3, 3),   synth::backfire(9, 3)};
    for (const synth::Recipe& r : recipes) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.make().size(), r.sampleCount);
    }
    EXPECT_EQ(synth::backfire(9, 3).name, "backfire_3");  // clamped to the last variant
    EXPECT_LT(synth::impact(false, 3).sampleCount, synth::impact(true, 3).sampleCount);
}

}  // namespace
}  // namespace engine
