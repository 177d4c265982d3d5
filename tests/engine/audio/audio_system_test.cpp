/*
 * Drives an AudioSystem on its null backend, where playback time moves only when a test calls
 * update, so clocks and endings can be checked against exact sums without a sound device. Tests
 * create a source, set it up through its id, step the clock and read the result back through the
 * system or the source's state. The small pool of sources and smaller set of one-shot voices are
 * shared within one system, which lets the tests reach their limits in a few calls. Ids of
 * destroyed sources must stay dead even when their slot is used again.
 */
#include "engine/audio/audio_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// A clip of exactly `seconds` at 1000 samples a second.
std::shared_ptr<const AudioClip> clipOf(const char* name, float seconds) {
    // The cast drops any fraction; the lengths used here, 0.5 and 1, give exactly 500 and 1000
    // samples.
    std::vector<float> samples(static_cast<std::size_t>(seconds * 1000.0f), 0.25f);
    return AudioClip::fromSamples(name, 1000, std::move(samples));
}

class NullAudio : public ::testing::Test {
protected:
    // Eight sources and four one-shot voices. Several tests below count on these two numbers, so
    // changing them means changing those tests.
    NullAudio() : audio(AudioSettings{AudioBackendKind::Null, 8, 4}) { Log::setStderr(false); }

    // A quarter second has an exact binary form, so repeated steps add up without rounding and a
    // clip ends on the expected frame.
    void step(int frames, float dt = 0.25f) {
        for (int i = 0; i < frames; ++i) audio.update(dt);
    }

    AudioSystem audio;
    std::shared_ptr<const AudioClip> second = clipOf("second", 1.0f);
    std::shared_ptr<const AudioClip> half = clipOf("half", 0.5f);
};

TEST_F(NullAudio, ChosenBackendIsSilent) {
    EXPECT_TRUE(audio.silent());
    EXPECT_STREQ(audio.backendName(), "null");
}

// The expected time is steps * 0.25 * pitch. A looping source wraps it at the 1 s clip length,
// while a source without looping that reaches the end stops and reads 0.
struct ClockCase {
    float pitch;
    bool loop;
    int steps;  // of 0.25 s
    bool playing;
    float time;
};

class NullAudioClock : public NullAudio, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(NullAudioClock, TimeFollowsPitchAndClipEnds) {
    const ClockCase& c = GetParam();
    const SourceId id = audio.createSource();
    audio.setClip(id, second);
    audio.setPitch(id, c.pitch);
    audio.setLoop(id, c.loop);
    audio.play(id);
    step(c.steps);
    EXPECT_EQ(audio.isPlaying(id), c.playing);
    EXPECT_NEAR(audio.time(id), c.time, 1e-5f);
}

// Reaching the end exactly counts as ended: at pitch 1, three steps give 0.75 and still play, the
// fourth gives 1.0 and stops. Looping at pitch 1.5, three steps give 1.125, which wraps to 0.125.
// Pitch 0 holds the clock still, so that source never ends.
INSTANTIATE_TEST_SUITE_P(Cases, NullAudioClock,
                         ::testing::Values(ClockCase{1.0f, false, 3, true, 0.75f},
                                           ClockCase{1.0f, false, 4, false, 0.0f},
                                           ClockCase{2.0f, false, 1, true, 0.5f},
                                           ClockCase{2.0f, false, 2, false, 0.0f},
                                           ClockCase{0.5f, false, 7, true, 0.875f},
                                           ClockCase{0.5f, false, 8, false, 0.0f},
                                           ClockCase{1.0f, true, 6, true, 0.5f},
                                           ClockCase{1.5f, true, 3, true, 0.125f},
                                           ClockCase{0.0f, false, 40, true, 0.0f}));

TEST_F(NullAudio, PitchChangeWhilePlayingTakesEffectNextFrame) {
    const SourceId id = audio.createSource();
    audio.setClip(id, second);
    audio.play(id);
    step(1);
    audio.setPitch(id, 2.0f);
    step(1);
    // 0.25 s at pitch 1 plus 0.25 s at pitch 2 makes 0.75: the new pitch applies from then on, and
    // time already played is not rescaled.
    EXPECT_NEAR(audio.time(id), 0.75f, 1e-6f);
}

TEST_F(NullAudio, StopRewindsAndPlayRestartsFromStart) {
    const SourceId id = audio.createSource();
    audio.setClip(id, second);
    audio.play(id);
    step(2);
    // The source is already playing, at 0.5 s; a second play starts it over instead of being
    // ignored.
    audio.play(id);
    EXPECT_TRUE(audio.isPlaying(id));
    EXPECT_EQ(audio.time(id), 0.0f);
    step(1);
    audio.stop(id);
    EXPECT_FALSE(audio.isPlaying(id));
    EXPECT_EQ(audio.time(id), 0.0f);
    // A stopped source must not gather time, so a further step leaves it at 0.
    step(1);
    EXPECT_EQ(audio.time(id), 0.0f);
}

TEST_F(NullAudio, PlayWithoutClipPlaysNothing) {
    const SourceId id = audio.createSource();
    // Nothing is remembered for later: without a clip the call leaves the source stopped.
    audio.play(id);
    EXPECT_FALSE(audio.isPlaying(id));
}

TEST_F(NullAudio, ChangingClipStopsTheSource) {
    const SourceId id = audio.createSource();
    audio.setClip(id, second);
    // Looping rules out the clip's own end as the reason for the stop checked below.
    audio.setLoop(id, true);
    audio.play(id);
    step(1);
    audio.setClip(id, half);
    EXPECT_FALSE(audio.isPlaying(id));
    EXPECT_EQ(audio.time(id), 0.0f);
    EXPECT_EQ(audio.state(id)->clip, half);
}

TEST_F(NullAudio, SettingsReadBackAndAreKeptInRange) {
    const SourceId id = audio.createSource();
    audio.setClip(id, second);
    audio.setVolume(id, 0.4f);
    audio.setPitch(id, 1.25f);
    audio.setLoop(id, true);
    audio.setPlayOnCreation(id, true);
    audio.setSpatialBlend(id, 0.7f);
    audio.setPosition(id, {1.0f, 2.0f, 3.0f});
    // This pointer is kept across the setters below and must show each change, so it refers to
    // live state and not a snapshot.
    const SourceState* s = audio.state(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->clip, second);
    EXPECT_FLOAT_EQ(s->volume, 0.4f);
    EXPECT_FLOAT_EQ(s->pitch, 1.25f);
    EXPECT_TRUE(s->loop);
    EXPECT_TRUE(s->playOnCreation);
    EXPECT_FLOAT_EQ(s->spatialBlend, 0.7f);
    EXPECT_EQ(s->position, glm::vec3(1.0f, 2.0f, 3.0f));

    audio.setVolume(id, 1.5f);
    EXPECT_FLOAT_EQ(s->volume, 1.0f);
    // NaN must not get into the state; the volume stays at the 1.0 it already had.
    audio.setVolume(id, NAN);
    EXPECT_FLOAT_EQ(s->volume, 1.0f);
    audio.setVolume(id, -2.0f);
    EXPECT_FLOAT_EQ(s->volume, 0.0f);
    audio.setSpatialBlend(id, 3.0f);
    EXPECT_FLOAT_EQ(s->spatialBlend, 1.0f);
    // Negative pitch becomes 0, which holds the clock still; playback never runs backwards.
    audio.setPitch(id, -1.0f);
    EXPECT_FLOAT_EQ(s->pitch, 0.0f);
    // One bad component rejects the whole vector: y and z keep 2 and 3 instead of taking the new
    // zeros.
    audio.setPosition(id, {NAN, 0.0f, 0.0f});
    EXPECT_EQ(s->position, glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(NullAudio, OneShotsOverlapWithoutInterruptingTheMainClip) {
    const SourceId id = audio.createSource();
    audio.setClip(id, second);
    audio.setLoop(id, true);
    audio.play(id);
    step(1);
    audio.playOneShot(id, half, 0.5f);
    audio.playOneShot(id, second, 0.8f);
    const SourceState* s = audio.state(id);
    EXPECT_TRUE(s->playing);
    // The count is of plays ever started, the active number of those still sounding. They agree
    // here only because no one-shot has ended yet.
    EXPECT_EQ(s->oneShotCount, 2);
    EXPECT_EQ(s->oneShotsActive, 2);
    // One-shots are looked up by play number, counted from 0 for this source.
    ASSERT_NE(s->oneShot(0), nullptr);
    EXPECT_EQ(s->oneShot(0)->clip, half);
    EXPECT_FLOAT_EQ(s->oneShot(0)->volume, 0.5f);
    EXPECT_EQ(s->oneShot(1)->clip, second);
    EXPECT_FLOAT_EQ(s->oneShot(1)->volume, 0.8f);

    step(2);  // the half-second one-shot has ended
    EXPECT_EQ(s->oneShotsActive, 1);
    EXPECT_EQ(audio.oneShotsActive(), 1);
    // Four steps since the one-shots began: the one-second clip has now ended too.
    step(2);
    EXPECT_EQ(s->oneShotsActive, 0);
    EXPECT_TRUE(s->playing);
    EXPECT_NEAR(s->time, 0.25f, 1e-5f);  // 1.25 s into a 1 s loop
    EXPECT_EQ(s->oneShotCount, 2);       // history outlives the sounds
}

TEST_F(NullAudio, OneShotsFollowTheSourcePitch) {
    const SourceId id = audio.createSource();
    // At pitch 2 each step covers 0.5 s of the clip, so one second of sound ends on the second
    // step. The source has no clip of its own and one-shots do not need one.
    audio.setPitch(id, 2.0f);
    audio.playOneShot(id, second);
    step(1);
    EXPECT_EQ(audio.oneShotsActive(), 1);
    step(1);
    EXPECT_EQ(audio.oneShotsActive(), 0);
}

TEST_F(NullAudio, OneShotHistoryKeepsTheLatestPlays) {
    const SourceId id = audio.createSource();
    const int total = SourceState::kOneShotHistory + 3;
    // The volume serves as a label: play number 3 gets 0.03, so a record read back shows which
    // play it belongs to.
    for (int i = 0; i < total; ++i) audio.playOneShot(id, half, i / 100.0f);
    const SourceState* s = audio.state(id);
    EXPECT_EQ(s->oneShotCount, total);
    // With three plays more than the history holds, numbers 0 to 2 have been overwritten; 3 is the
    // oldest still kept.
    EXPECT_EQ(s->oneShot(2), nullptr);
    ASSERT_NE(s->oneShot(total - 1), nullptr);
    EXPECT_FLOAT_EQ(s->oneShot(total - 1)->volume, (total - 1) / 100.0f);
    EXPECT_FLOAT_EQ(s->oneShot(3)->volume, 0.03f);
    // Only four voices exist: the oldest were cut off for the newest.
    EXPECT_EQ(audio.oneShotsActive(), 4);
}

TEST_F(NullAudio, DestroyingASourceSilencesItsOneShots) {
    const SourceId id = audio.createSource();
    audio.playOneShot(id, second);
    audio.destroySource(id);
    // No update comes in between: the voices must be released by the destroy call itself.
    EXPECT_EQ(audio.oneShotsActive(), 0);
    EXPECT_FALSE(audio.alive(id));
}

TEST_F(NullAudio, PlayClipAtPointIsFullyThreeDAndFreesItself) {
    // Makes a temporary source that takes a slot from the same pool. The half-second clip ends on
    // the second step, and the system then destroys the source without being asked.
    const SourceId id = audio.playClipAtPoint(half, {5.0f, 0.0f, -2.0f}, 0.6f);
    ASSERT_TRUE(id.valid());
    EXPECT_EQ(audio.pointPlayCount(), 1);
    EXPECT_EQ(audio.sourceCount(), 1);
    const SourceState* s = audio.state(id);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->temporary);
    EXPECT_TRUE(s->playing);
    EXPECT_EQ(s->clip, half);
    EXPECT_FLOAT_EQ(s->spatialBlend, 1.0f);
    EXPECT_FLOAT_EQ(s->volume, 0.6f);
    EXPECT_EQ(s->position, glm::vec3(5.0f, 0.0f, -2.0f));
    step(1);
    EXPECT_TRUE(audio.alive(id));
    step(1);
    EXPECT_FALSE(audio.alive(id));
    // The earlier state pointer must not be used from here on; asking again by id is what tells
    // that the source is gone.
    EXPECT_EQ(audio.state(id), nullptr);
    EXPECT_EQ(audio.sourceCount(), 0);
    // Without a clip no source is made, and the caller gets an invalid id.
    EXPECT_FALSE(audio.playClipAtPoint(nullptr, {}, 1.0f).valid());
}

TEST_F(NullAudio, StaleIdsStayDeadAfterTheSlotIsReused) {
    const SourceId old = audio.createSource();
    audio.destroySource(old);
    const SourceId fresh = audio.createSource();
    // The slot number is the same, yet the ids differ, so an index alone does not identify a
    // source.
    EXPECT_EQ(fresh.index, old.index);
    EXPECT_NE(fresh, old);
    // Calls with a dead id must do nothing. If only the index were looked at, they would change
    // the new source in the same slot.
    audio.setVolume(old, 0.1f);
    audio.setClip(old, second);
    audio.play(old);
    EXPECT_FALSE(audio.isPlaying(fresh));
    EXPECT_FLOAT_EQ(audio.state(fresh)->volume, 1.0f);
    EXPECT_EQ(audio.state(old), nullptr);
}

TEST_F(NullAudio, EverySourceInUseKeepsTimeWhateverSlotsAroundItAreFreed) {
    // Fill the pool, free slots below, between and above two looping
    // sources, and reuse freed ones: each clock moves every frame.
    std::vector<SourceId> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(audio.createSource());
    // These two stay while their neighbours come and go, so an update that stopped at a gap, or at
    // a wrong highest slot, would leave a clock behind.
    const SourceId low = ids[2], high = ids[6];
    for (const SourceId id : {low, high}) {
        audio.setClip(id, second);
        audio.setLoop(id, true);
        audio.play(id);
    }
    // Freed from the last to the first, which leaves just the two looping sources in use.
    for (const int i : {7, 5, 4, 3, 1, 0}) audio.destroySource(ids[static_cast<size_t>(i)]);
    step(1);
    EXPECT_NEAR(audio.time(low), 0.25f, 1e-6f);
    EXPECT_NEAR(audio.time(high), 0.25f, 1e-6f);
    audio.destroySource(high);
    step(1);
    EXPECT_NEAR(audio.time(low), 0.5f, 1e-6f);
    // Slots handed out again, the highest in use among them, are walked too.
    std::vector<SourceId> again;
    // Seven new sources and the one still looping fill the pool of eight again.
    for (int i = 0; i < 7; ++i) again.push_back(audio.createSource());
    EXPECT_EQ(audio.sourceCount(), 8);
    for (const SourceId id : again) {
        audio.setClip(id, half);
        audio.play(id);
    }
    step(1);
    EXPECT_NEAR(audio.time(low), 0.75f, 1e-6f);
    for (const SourceId id : again) EXPECT_NEAR(audio.time(id), 0.25f, 1e-6f) << id.index;
    step(1);  // the half-second clips have ended, the loop goes on
    for (const SourceId id : again) EXPECT_FALSE(audio.isPlaying(id)) << id.index;
    // The looping clock goes from 0.75 to 1.0, which wraps to 0 while the source keeps playing.
    EXPECT_NEAR(audio.time(low), 0.0f, 1e-6f);
    EXPECT_TRUE(audio.isPlaying(low));
}

TEST_F(NullAudio, OneShotVoicesAreCountedThroughPlaysCutOffsAndEnds) {
    const SourceId a = audio.createSource(), b = audio.createSource();
    EXPECT_EQ(audio.oneShotsActive(), 0);
    audio.playOneShot(a, half);
    audio.playOneShot(b, second);
    EXPECT_EQ(audio.oneShotsActive(), 2);
    // Seven plays on four voices push out the first three: the half-second one, b's, and the first
    // of these five. All four voices left belong to a, so destroying a silences everything.
    for (int i = 0; i < 5; ++i) audio.playOneShot(a, second);  // four voices: the oldest go
    EXPECT_EQ(audio.oneShotsActive(), 4);
    audio.destroySource(a);
    EXPECT_EQ(audio.oneShotsActive(), 0) << "b's one-shot was the oldest and was cut off";
    audio.playOneShot(b, half);
    step(1);
    EXPECT_EQ(audio.oneShotsActive(), 1);
    step(1);
    EXPECT_EQ(audio.oneShotsActive(), 0);
    // The source keeps its own count beside the system's total. It must have dropped both when b's
    // first one-shot was cut off and when its second one ended.
    EXPECT_EQ(audio.state(b)->oneShotsActive, 0);
}

TEST_F(NullAudio, FullPoolRefusesWithOneError) {
    LogCapture log;
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(audio.createSource().valid());
    EXPECT_FALSE(audio.createSource().valid());
    // Playing at a point needs a slot too, so it is refused as well. That makes two refusals but a
    // single logged error, which keeps a full pool from flooding the log.
    EXPECT_FALSE(audio.playClipAtPoint(half, {}, 1.0f).valid());
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(NullAudio, ListenerSettingsReadBack) {
    audio.setListenerPosition({1.0f, 2.0f, 3.0f});
    // Both vectors are brought to unit length: (0, 0, -2) reads back as (0, 0, -1) and (0, 3, 0)
    // as (0, 1, 0).
    audio.setListenerOrientation({0.0f, 0.0f, -2.0f}, {0.0f, 3.0f, 0.0f});
    audio.setListenerVolume(0.3f);
    EXPECT_EQ(audio.listener().position, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(audio.listener().forward, glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(audio.listener().up, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(audio.listener().volume, 0.3f);
    // A zero vector has no direction and cannot be normalised, so the last good forward is kept.
    audio.setListenerOrientation({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    audio.setListenerVolume(4.0f);
    EXPECT_EQ(audio.listener().forward, glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_FLOAT_EQ(audio.listener().volume, 1.0f);
}

TEST_F(NullAudio, SetTimeSeeksWithinTheClip) {
    const SourceId id = audio.createSource();
    audio.setClip(id, second);
    // Seeking before play sets the starting point: 0.5 s plus one step gives 0.75. That differs
    // from calling play on a source already playing, which goes back to 0.
    audio.setTime(id, 0.5f);
    audio.play(id);
    step(1);
    EXPECT_NEAR(audio.time(id), 0.75f, 1e-6f);
    // Seeking past the end must land inside the one-second clip; the exact spot is left open.
    audio.setTime(id, 7.0f);
    EXPECT_LT(audio.time(id), 1.0f);
}

}  // namespace
}  // namespace engine
