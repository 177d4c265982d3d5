/*
 * Exercises audio sources and listeners placed on objects in a World, and checks what arrives in
 * that world's AudioSystem. The tests share a fixture that owns the world and two short clips. A
 * typical test sets up components, steps the world in quarter-second frames, then compares the
 * component's own view with the system's, read through state() or audio(). Volume, pitch and play
 * calls show at once, while changes of activity and of the listener are checked after a frame has
 * run. Sources are also followed to their end: by clip length, destruction or scene change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_components.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_world.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

constexpr float kDt = 0.25f;  // s, a coarse frame keeps clip clocks easy to follow

// At 1000 samples a second the count is the length in milliseconds: 0.5 s gives 500 samples, which
// two frames of kDt play through.
std::unique_ptr<AudioClipAsset> clipAsset(const char* name, float seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * 1000.0f), 0.25f);
    return std::make_unique<AudioClipAsset>(AudioClip::fromSamples(name, 1000, std::move(samples)));
}

class AudioComponents : public ::testing::Test {
protected:
    // The listener volume is static, shared by every world in the process, so it is set to full
    // before each test and put back afterwards. Otherwise a test that mutes would leave the next
    // one muted.
    AudioComponents() {
        Log::setStderr(false);
        AudioListener::setVolume(1.0f);
    }
    ~AudioComponents() override { AudioListener::setVolume(1.0f); }

    AudioSystem& audio() { return AudioWorld::of(world).system(); }

    // A source whose fields are set before its creation hook, as a content file does.
    AudioSource* sourceOn(GameObject* o, AudioClipAsset* clip, bool playOnAwake,
                          bool loop = false) {
        // The batch holds back the creation hook until endBatch(), when the clip and flags are in
        // place. A source with both a clip and playOnAwake is therefore already playing when this
        // returns, before any frame.
        world.beginBatch();
        auto* s = o->addComponent<AudioSource>();
        s->setClip(clip);
        s->setPlayOnAwake(playOnAwake);
        s->setLoop(loop);
        world.endBatch();
        return s;
    }

    World world;
    std::unique_ptr<AudioClipAsset> second = clipAsset("second", 1.0f);
    std::unique_ptr<AudioClipAsset> half = clipAsset("half", 0.5f);
};

// One row of the creation table: two inputs, then whether the source is expected to play.
struct CreationCase {
    bool playOnAwake;
    bool withClip;
    bool playing;
};

class AudioSourceCreation : public AudioComponents,
                            public ::testing::WithParamInterface<CreationCase> {};

TEST_P(AudioSourceCreation, PlaysAtCreationOnlyWhenAskedAndGivenAClip) {
    const CreationCase& c = GetParam();
    AudioSource* s =
        sourceOn(world.createObject("Engine"), c.withClip ? second.get() : nullptr, c.playOnAwake);
    // Checked before any frame, since playback starts with creation. The frame that follows must
    // neither start a quiet source nor stop a playing one.
    EXPECT_EQ(s->isPlaying(), c.playing);
    world.frame(kDt);
    EXPECT_EQ(s->isPlaying(), c.playing);
    // One frame moves a playing clip to 0.25 s; a source that never started stays at 0.
    EXPECT_NEAR(s->time(), c.playing ? kDt : 0.0f, 1e-5f);
}

// Only the first row meets both conditions; each of the others drops one of them.
INSTANTIATE_TEST_SUITE_P(Cases, AudioSourceCreation,
                         ::testing::Values(CreationCase{true, true, true},
                                           CreationCase{false, true, false},
                                           CreationCase{true, false, false}));

TEST_F(AudioComponents, SourceAddedAtRunTimeStaysQuietUntilPlayed) {
    // The tyre sounds add a source, then give it a clip: that must not start it.
    auto* s = world.createObject("Wheels")->addComponent<AudioSource>();
    // No batch here, so the component was created before it had a clip, and setClip() alone must
    // leave it quiet.
    s->setClip(second.get());
    s->setVolume(0.0f);
    world.frame(kDt);
    EXPECT_FALSE(s->isPlaying());
    s->play();
    // The volume is still 0: isPlaying() tells whether the clip is running, not whether it can be
    // heard.
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioComponents, SettingsAndPlayingStateReadBackFromTheSystem) {
    AudioSource* s = sourceOn(world.createObject("Engine"), second.get(), false, true);
    s->setPitch(1.5f);
    s->setVolume(0.4f);
    s->setSpatialBlend(1.0f);
    s->setDistanceRange(2.0f, 80.0f);
    s->play();
    world.frame(kDt);
    ASSERT_NE(s->state(), nullptr);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->state()->pitch, 1.5f);
    EXPECT_FLOAT_EQ(s->state()->volume, 0.4f);
    EXPECT_FLOAT_EQ(s->state()->spatialBlend, 1.0f);
    EXPECT_FLOAT_EQ(s->state()->minDistance, 2.0f);
    EXPECT_FLOAT_EQ(s->state()->maxDistance, 80.0f);
    EXPECT_TRUE(s->state()->loop);
    // 0.25 s of frame time at pitch 1.5 is 0.375 s of clip.
    EXPECT_NEAR(s->time(), kDt * 1.5f, 1e-5f);  // the clock runs at the pitch

    // Bad values keep the component and the system in agreement.
    s->setPitch(std::numeric_limits<float>::quiet_NaN());
    s->setVolume(3.0f);
    // The two bad values are handled differently: NaN is refused and the earlier 1.5 stays, while
    // 3.0 is clamped to 1.0.
    EXPECT_FLOAT_EQ(s->pitch(), 1.5f);
    EXPECT_FLOAT_EQ(s->volume(), 1.0f);
    EXPECT_FLOAT_EQ(s->state()->pitch, s->pitch());
    EXPECT_FLOAT_EQ(s->state()->volume, s->volume());

    s->stop();
    EXPECT_FALSE(s->isPlaying());
    // stop() rewinds as well, so the clock reads 0 and not the 0.375 s reached above.
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioComponents, ClipThatDoesNotLoopEndsAfterItsLength) {
    AudioSource* s = sourceOn(world.createObject("Horn"), half.get(), true);
    world.frame(kDt);
    EXPECT_TRUE(s->isPlaying());
    // The clock stands at 0.25 s of 0.5 s before these two frames, which bring the total to 0.75
    // s, clearly past the end.
    world.runFrames(2, kDt);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioComponents, AudioRunsOnRealTimeWhileTheGameIsPaused) {
    AudioSource* s = sourceOn(world.createObject("Music"), second.get(), true, true);
    // Scale 0 stops game time, yet the clip must still advance by the full 0.25 s of the frame.
    world.setTimeScale(0.0f);
    world.frame(kDt);
    EXPECT_NEAR(s->time(), kDt, 1e-5f);
}

TEST_F(AudioComponents, OneShotsAreCountedWithTheirClipAndVolume) {
    AudioSource* s = sourceOn(world.createObject("Effects"), nullptr, false);
    s->playOneShot(half.get(), 0.4f);
    s->playOneShot(second.get(), 0.8f);
    s->playOneShot(nullptr, 1.0f);  // no clip: nothing to count
    ASSERT_NE(s->state(), nullptr);
    // oneShotCount counts the shots accepted, and oneShot(i) lists them in the order they were
    // asked for. oneShotsActive, further down, counts those still sounding.
    EXPECT_EQ(s->state()->oneShotCount, 2);
    ASSERT_NE(s->state()->oneShot(0), nullptr);
    EXPECT_EQ(s->state()->oneShot(0)->clip, half->clip());
    EXPECT_FLOAT_EQ(s->state()->oneShot(0)->volume, 0.4f);
    EXPECT_EQ(s->state()->oneShot(1)->clip, second->clip());
    EXPECT_FLOAT_EQ(s->state()->oneShot(1)->volume, 0.8f);
    EXPECT_FALSE(s->isPlaying());  // the main clip is untouched
    EXPECT_EQ(s->state()->oneShotsActive, 2);
    // The one-second shot has a quarter of a second left at this point, so exactly one remains.
    world.runFrames(3, kDt);  // 0.75 s: the half-second one is over
    EXPECT_EQ(s->state()->oneShotsActive, 1);
}

TEST_F(AudioComponents, InactiveSourceIgnoresPlayAndOneShots) {
    GameObject* car = world.createObject("Car");
    AudioSource* s = sourceOn(car, second.get(), false);
    s->setEnabled(false);
    // No frame runs after the disabling, so the refusal has to come from the calls themselves.
    s->play();
    s->playOneShot(half.get(), 1.0f);
    EXPECT_FALSE(s->isPlaying());
    // A disabled source keeps its state in the system, so it can still be read here.
    EXPECT_EQ(s->state()->oneShotCount, 0);
}

TEST_F(AudioComponents, DisablingStopsAndEnablingPlaysAgainWhenItPlaysOnCreation) {
    GameObject* music = world.createObject("Music");
    AudioSource* s = sourceOn(music, second.get(), true, true);
    world.frame(kDt);
    s->setEnabled(false);
    world.frame(kDt);
    EXPECT_FALSE(s->isPlaying());
    // Nothing calls play() again: the source restarts because it was made with playOnAwake.
    s->setEnabled(true);
    world.frame(kDt);
    EXPECT_TRUE(s->isPlaying());

    // A hidden car falls silent the same way, and stays so while hidden.
    music->setActive(false);
    world.frame(kDt);
    EXPECT_FALSE(s->isPlaying());
    // A second frame, because playOnAwake must not restart a source that is still hidden.
    world.frame(kDt);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioComponents, ActivityChangedAfterQuietFramesIsStillFollowed) {
    GameObject* car = world.createObject("Car");
    GameObject* engineObject = world.createObject("Engine", &car->transform());
    AudioSource* engine = sourceOn(engineObject, second.get(), true, true);
    // Several frames with no change at all, so that the switch below has to be noticed after a
    // quiet spell.
    for (int i = 0; i < 3; ++i) world.frame(kDt);
    EXPECT_TRUE(engine->isPlaying());
    // Hiding the parent switches the child's source off with it.
    car->setActive(false);
    world.frame(kDt);
    EXPECT_FALSE(engine->isPlaying());
    for (int i = 0; i < 3; ++i) world.frame(kDt);
    EXPECT_FALSE(engine->isPlaying());
    car->setActive(true);
    world.frame(kDt);
    EXPECT_TRUE(engine->isPlaying());
    // A source made on the running world is followed from its first frame.
    AudioSource* horn = sourceOn(world.createObject("Horn"), half.get(), true, true);
    // The horn began playing when its batch ended, and is disabled before a single frame has seen
    // it.
    horn->setEnabled(false);
    world.frame(kDt);
    EXPECT_FALSE(horn->isPlaying());
    EXPECT_TRUE(engine->isPlaying());
}

TEST_F(AudioComponents, SpatialSourceFollowsItsObject) {
    GameObject* car = world.createObject("Car");
    GameObject* body = world.createObject("Body", &car->transform());
    body->transform().setLocalPosition({0, 1, 0});
    AudioSource* s = sourceOn(body, second.get(), true, true);
    s->setSpatialBlend(1.0f);
    car->transform().setPosition({10, 0, -4});
    world.frame(kDt);
    // The car's position plus the body's local offset: (10, 0, -4) + (0, 1, 0) = (10, 1, -4).
    const Vec3 p = s->state()->position;
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    EXPECT_FLOAT_EQ(p.z, -4.0f);
}

// The silent back-end places a source when it is read, and skips one that
// has not moved since: every way of moving it must still show.
TEST_F(AudioComponents, ASourceReadsWhereItsObjectIsAfterEveryKindOfMove) {
    // The expected position is in world space, and the body starts one unit above the car. The
    // moves are plain function pointers, so the lambdas can't capture and get both objects as
    // arguments.
    struct Case {
        const char* what;
        void (*move)(GameObject& car, GameObject& body);
        Vec3 expected;
        bool frameBetween;  ///< a frame runs between the move and the read
    };
    const Case cases[] = {
        {"the car moves, read before any frame",
         [](GameObject& car, GameObject&) {
             car.transform().setPosition({10, 0, -4});
         },
         {10, 1, -4},
         false},
        {"the car moves, read after a frame",
         [](GameObject& car, GameObject&) {
             car.transform().setPosition({10, 0, -4});
         },
         {10, 1, -4},
         true},
        {"the car turns, so its offset child swings",
         [](GameObject& car, GameObject& body) {
             // This replaces the starting offset, hence the expected y of 0. A quarter turn about
             // y then carries +z onto +x, so (0, 0, 2) lands at (2, 0, 0).
             body.transform().setLocalPosition({0, 0, 2});
             car.transform().setEulerAngles({0, 90, 0});
         },
         {2, 0, 0},
         true},
        {"the sounding object itself moves",
         [](GameObject&, GameObject& body) {
             body.transform().setLocalPosition({0, 3, 0});
         },
         {0, 3, 0},
         false},
        {"the car moves while hidden and comes back",
         [](GameObject& car, GameObject&) {
             // Hidden, moved and shown again with no frame in between, so no frame ever sees the
             // car inactive.
             car.setActive(false);
             car.transform().setPosition({-6, 0, 8});
             car.setActive(true);
         },
         {-6, 1, 8},
         true},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so one move can't carry over into the next. sourceOn()
        // works on the fixture's world, so its batch is repeated here.
        World w;
        GameObject* car = w.createObject("Car");
        GameObject* body = w.createObject("Body", &car->transform());
        body->transform().setLocalPosition({0, 1, 0});
        w.beginBatch();
        auto* s = body->addComponent<AudioSource>();
        s->setClip(second.get());
        s->setPlayOnAwake(true);
        s->setLoop(true);
        w.endBatch();
        w.frame(kDt);
        ASSERT_NE(s->state(), nullptr) << c.what;
        // Read once where it stands, so the next read may take the shortcut.
        EXPECT_FLOAT_EQ(s->state()->position.y, 1.0f) << c.what;
        c.move(*car, *body);
        // Without the frame, reading state() must itself pick up the new place.
        if (c.frameBetween) w.frame(kDt);
        const Vec3 p = s->state()->position;
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.what;
        EXPECT_NEAR(p.z, c.expected.z, 1e-4f) << c.what;
    }
}

TEST_F(AudioComponents, PlayClipAtPointIsFully3DAndFreesItself) {
    const int before = audio().sourceCount();
    const SourceId id = AudioSource::PlayClipAtPoint(world, half.get(), {3, 0, 7}, 0.6f);
    ASSERT_TRUE(id.valid());
    const SourceState* st = audio().state(id);
    // This state is read only before the frames below, which end the play and free its source.
    ASSERT_NE(st, nullptr);
    EXPECT_TRUE(st->playing);
    EXPECT_FLOAT_EQ(st->spatialBlend, 1.0f);
    EXPECT_FLOAT_EQ(st->volume, 0.6f);
    EXPECT_FLOAT_EQ(st->position.z, 7.0f);
    EXPECT_EQ(AudioWorld::of(world).pointPlaysSounding(), 1);
    EXPECT_EQ(audio().sourceCount(), before + 1);

    // 0.75 s outlasts the half-second clip. The source must then be gone from the system, not just
    // stopped, so the count returns to where it began.
    world.runFrames(3, kDt);
    EXPECT_FALSE(audio().alive(id));
    EXPECT_EQ(audio().sourceCount(), before);
    EXPECT_EQ(AudioWorld::of(world).pointPlaysSounding(), 0);
    EXPECT_FALSE(AudioSource::PlayClipAtPoint(world, nullptr, {0, 0, 0}).valid());
}

TEST_F(AudioComponents, DestroyedComponentOrObjectFreesItsSource) {
    GameObject* a = world.createObject("A");
    GameObject* b = world.createObject("B");
    AudioSource* sa = sourceOn(a, second.get(), true, true);
    AudioSource* sb = sourceOn(b, second.get(), true, true);
    // The ids are copied now because the components can't be asked once they are destroyed.
    const SourceId ida = sa->sourceId();
    const SourceId idb = sb->sourceId();
    world.frame(kDt);
    ASSERT_EQ(audio().sourceCount(), 2);

    // Only the component goes here and its object stays; further down the whole object is
    // destroyed. Either way the source must be freed, and the other left alone.
    world.destroy(sa);
    world.frame(kDt);
    EXPECT_FALSE(audio().alive(ida));
    EXPECT_TRUE(audio().alive(idb));

    world.destroy(b);
    world.frame(kDt);
    EXPECT_FALSE(audio().alive(idb));
    EXPECT_EQ(audio().sourceCount(), 0);
}

TEST_F(AudioComponents, SceneChangeFreesSourcesOfTheOldSceneAndEndsPointPlays) {
    GameObject* kept = world.createObject("Music");
    kept->setSurvivesSceneLoad(true);
    // The source sits on a child of the surviving object, which itself has no survive flag set, so
    // it must be kept through its parent.
    GameObject* child = world.createObject("Radio", &kept->transform());
    AudioSource* music = sourceOn(child, second.get(), true, true);
    AudioSource* engine = sourceOn(world.createObject("Car"), second.get(), true, true);
    const SourceId engineId = engine->sourceId();
    // A one-second clip, only a quarter played when the scene changes, so its end below can't be
    // due to its length.
    const SourceId bang = AudioSource::PlayClipAtPoint(world, second.get(), {0, 0, 0});
    world.frame(kDt);

    world.switchScene();
    // No frame has run since the switch: switchScene() itself must have freed these sources.
    EXPECT_FALSE(audio().alive(engineId));
    EXPECT_FALSE(audio().alive(bang));
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(audio().sourceCount(), 1);
    world.frame(kDt);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioComponents, ListenerFollowsTheListenerEnabledLast) {
    GameObject* carA = world.createObject("CarA");
    GameObject* carB = world.createObject("CarB");
    carA->transform().setPosition({1, 0, 0});
    carB->transform().setPosition({0, 0, 50});
    carB->transform().setEulerAngles({0, 90, 0});  // facing +x
    auto* la = carA->addComponent<AudioListener>();
    world.frame(kDt);
    EXPECT_TRUE(la->isActive());
    EXPECT_FLOAT_EQ(audio().listener().position.x, 1.0f);

    carA->transform().setPosition({2, 0, 0});
    world.frame(kDt);
    EXPECT_FLOAT_EQ(audio().listener().position.x, 2.0f);

    // Switching cars: the old listener is disabled, the new car gets one.
    la->setEnabled(false);
    auto* lb = carB->addComponent<AudioListener>();
    world.frame(kDt);
    EXPECT_TRUE(lb->isActive());
    EXPECT_FALSE(la->isActive());
    EXPECT_FLOAT_EQ(audio().listener().position.z, 50.0f);
    EXPECT_NEAR(audio().listener().forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(audio().listener().forward.z, 0.0f, 1e-5f);

    // And back again: re-enabling the first car's listener makes it the ear.
    lb->setEnabled(false);
    la->setEnabled(true);
    world.frame(kDt);
    EXPECT_TRUE(la->isActive());
    EXPECT_FLOAT_EQ(audio().listener().position.x, 2.0f);

    // With two enabled, the one enabled last is the ear.
    lb->setEnabled(true);
    world.frame(kDt);
    EXPECT_TRUE(lb->isActive());
    EXPECT_FLOAT_EQ(audio().listener().position.z, 50.0f);
    // Already enabled, it has to go off and on again to become the latest.
    la->setEnabled(false);
    world.frame(kDt);
    la->setEnabled(true);
    world.frame(kDt);
    EXPECT_TRUE(la->isActive());
    // Still enabled, but not the ear: isActive() is true only for the listener in use.
    EXPECT_FALSE(lb->isActive());
    EXPECT_FLOAT_EQ(audio().listener().position.x, 2.0f);
    // With this one off, destroying the first car leaves no enabled listener to take over.
    lb->setEnabled(false);

    // A destroyed listener no longer counts; the world keeps its last pose.
    world.destroy(carA);
    world.frame(kDt);
    EXPECT_EQ(AudioWorld::of(world).activeListener(), nullptr);
    EXPECT_FLOAT_EQ(audio().listener().position.x, 2.0f);
}

TEST_F(AudioComponents, GlobalListenerVolumeReachesTheSystem) {
    AudioWorld::of(world);
    AudioListener::setVolume(0.0f);  // the mute button
    world.frame(kDt);
    EXPECT_FLOAT_EQ(audio().listener().volume, 0.0f);
    AudioListener::setVolume(std::numeric_limits<float>::quiet_NaN());
    // NaN is ignored and the muted 0 stays, whereas 4.0 below is clamped to 1.0.
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
    AudioListener::setVolume(4.0f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    world.frame(kDt);
    EXPECT_FLOAT_EQ(audio().listener().volume, 1.0f);
}

TEST_F(AudioComponents, InstallingTwiceKeepsTheFirstSystem) {
    // Capturing starts before the source is made, so the single error counted at the end also
    // shows that making it logged none.
    LogCapture log;
    AudioSource* s = sourceOn(world.createObject("Engine"), second.get(), true, true);
    AudioSystem* first = &audio();
    // The second install asks for different settings. It must log one error and leave the running
    // system, at the same address, with its source still playing.
    AudioWorld::install(world, AudioSettings{AudioBackendKind::Null, 4, 2});
    EXPECT_EQ(&audio(), first);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace
}  // namespace engine
