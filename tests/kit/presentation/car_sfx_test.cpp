/*
 * Drives a car's state by hand, runs frames of a sixtieth of a second and reads back what each
 * audio source is playing. SoundRig builds the car, its sources and two ground surfaces, and the
 * tests then set speed, slip, revs, turbo pressure or contacts on the car. Looping sounds such as
 * tyres, scrapes and the engine are judged by the clip, volume and pitch of their source after
 * some frames. Impacts are found among the sounds played at a point, while blow-offs and backfires
 * are counted as one-shots on a shared source. Frame counts matter throughout, because fades and
 * minimum intervals are checked just before and just after they end.
 */
#include "kit/presentation/car_sfx.h"

#include <gtest/gtest.h>

#include <set>

#include "presentation_fixture.h"

namespace presentation_test {
namespace {

// A car with CarSFX and its six sources, and two ground surfaces.
struct SoundRig : Rig {
    // Each clip is an object of its own, so a test can tell by comparing pointers which one the
    // component chose.
    Clip roll{"roll"}, skid{"skid"}, grassRoll{"grass_roll"}, grassSkid{"grass_skid"};
    Clip impact{"impact"}, heavy{"heavy"}, scrape{"scrape"}, blowOff{"blowoff"};
    Clip bang1{"bang1"}, bang2{"bang2"}, bang3{"bang3"}, engineNote{"engine"};
    GroundConfig asphalt, grass;
    CarSFX* sfx = nullptr;
    AudioSource *engineSource = nullptr, *turbo = nullptr, *boost = nullptr, *other = nullptr;
    AudioSource *tyres = nullptr, *scrapeRef = nullptr;

    explicit SoundRig(bool turboAndBoost = true) {
        asphalt.Caption = "Asphalt";
        asphalt.IdleAudioClip.reset(roll.get());
        asphalt.SlipAudioClip.reset(skid.get());
        grass.Caption = "Grass";
        grass.IdleAudioClip.reset(grassRoll.get());
        grass.SlipAudioClip.reset(grassSkid.get());
        // The sources, clips and engine flags have to be in place by the time this callback
        // returns. The test without turbo finds that source already stopped before it has run a
        // frame, so set-up has read the flags by the end of addCar.
        addCar([&](GameObject& holder) {
            // Makes a looping, fully spatial source under the holder. The last argument decides
            // whether it starts by itself: the engine and turbo sources do, while the others stay
            // silent until the component plays something on them.
            const auto source = [&](const char* name, AudioClipAsset* clip, bool play) {
                GameObject* o = world.createObject(name, &holder.transform());
                auto* s = o->addComponent<AudioSource>();
                s->setClip(clip);
                s->setLoop(true);
                s->setPlayOnAwake(play);
                s->setSpatialBlend(1);
                return s;
            };
            engineSource = source("EngineNote", engineNote.get(), true);
            turbo = source("Turbo", roll.get(), true);
            boost = source("Boost", roll.get(), false);
            // This source has no clip of its own, since blow-offs and backfires are one-shots that
            // each bring theirs.
            other = source("Pipes", nullptr, false);
            tyres = source("Tyres", roll.get(), false);
            // The near distance of 6 is checked again on impacts, which are expected to take over
            // the range of the tyre source.
            tyres->setDistanceRange(6, 150);
            scrapeRef = source("Scrape", scrape.get(), false);
            sfx = holder.addComponent<CarSFX>();
            sfx->EngineSource.reset(engineSource);
            sfx->TurboSource.reset(turbo);
            sfx->BoostSource.reset(boost);
            sfx->OtherEffectsSource.reset(other);
            sfx->WheelsEffectSourceRef.reset(tyres);
            sfx->FrictionEffectSourceRef.reset(scrapeRef);
            sfx->DefaultCollisionClip.reset(heavy.get());
            sfx->DefaultFrictionClip.reset(scrape.get());
            sfx->TurboBlowOffClip.reset(blowOff.get());
            car->Engine.EnableTurbo = turboAndBoost;
            car->Engine.EnableBoost = turboAndBoost;
        });
        // All wheels start on asphalt, so a test that needs a second surface moves single wheels
        // onto it.
        for (StateWheel* w : wheels) w->SetGround(&asphalt);
    }
    void slip(int wheel, float normalised) {
        wheels[static_cast<size_t>(wheel)]->SetSlip(0, 0, normalised);
    }
    /// The newest play-at-point sound, or null.
    const SourceState* lastPointPlay() {
        const auto& ids = AudioWorld::of(world).pointPlays();
        return ids.empty() ? nullptr : audio().state(ids.back());
    }
    int pointPlays() { return audio().pointPlayCount(); }
};

TEST(VehicleSFX, RollingAtFifteenMetresASecondOnAsphaltApproachesHalfVolume) {
    SoundRig rig;
    rig.car->SetSpeed(15);
    // The volume approaches its target gradually, so two seconds are allowed before comparing it
    // within a thousandth.
    rig.frames(120);
    const AudioSource* s = rig.sfx->WheelSource(&rig.asphalt);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(rig.state(s).clip.get(), rig.roll.get()->clip().get());
    EXPECT_NEAR(rig.state(s).volume, 0.5f, 1e-3f);
    EXPECT_NEAR(rig.state(s).pitch, 0.95f, 1e-3f);
    EXPECT_TRUE(rig.state(s).playing);

    // Standing still: the sound fades out and stops.
    rig.car->SetSpeed(0);
    rig.frames(1);
    EXPECT_LT(rig.state(s).volume, 0.5f);
    // The fade has a long tail. One frame merely lowers the volume, and 15 s are allowed for it to
    // get low enough that the source stops.
    rig.frames(900);
    EXPECT_FALSE(rig.state(s).playing);
}

TEST(VehicleSFX, EachSurfaceUnderTheWheelsHasItsOwnSource) {
    SoundRig rig;
    // Wheels 0 and 2 go onto grass while the others stay on asphalt, so both surfaces are in use
    // at once and neither source can be borrowed from the other.
    rig.wheels[0]->SetGround(&rig.grass);
    rig.wheels[2]->SetGround(&rig.grass);
    rig.car->SetSpeed(20);
    rig.frames(30);
    const AudioSource* onAsphalt = rig.sfx->WheelSource(&rig.asphalt);
    const AudioSource* onGrass = rig.sfx->WheelSource(&rig.grass);
    ASSERT_NE(onAsphalt, nullptr);
    ASSERT_NE(onGrass, nullptr);
    EXPECT_NE(onAsphalt, onGrass);
    EXPECT_EQ(rig.state(onAsphalt).clip, rig.roll.get()->clip());
    EXPECT_EQ(rig.state(onGrass).clip, rig.grassRoll.get()->clip());
    EXPECT_TRUE(rig.state(onAsphalt).playing);
    EXPECT_TRUE(rig.state(onGrass).playing);
    // Every wheel back on asphalt: the grass source fades out.
    rig.wheels[0]->SetGround(&rig.asphalt);
    rig.wheels[2]->SetGround(&rig.asphalt);
    rig.frames(900);
    EXPECT_FALSE(rig.state(onGrass).playing);
    EXPECT_TRUE(rig.state(onAsphalt).playing);
}

TEST(VehicleSFX, TheSkidClipTakesOverFromFourTenthsOfSlip) {
    struct Case {
        float slip, speed, volume;
        bool skid;
    };
    const Case cases[] = {
        {0.6f, 15, 0.6f, true},    // one wheel past the grip peak: its slip is the volume
        {0.4f, 15, 0.4f, true},    // the threshold itself skids
        {0.39f, 15, 0.5f, false},  // just under it the tyres roll at the speed's volume
        {1.7f, 15, 1.0f, true},    // volume never passes 1
    };
    for (const Case& c : cases) {
        // A new rig for each row keeps the clip and the half-faded volume of one case from leaking
        // into the next.
        SoundRig rig;
        rig.car->SetSpeed(c.speed);
        // One wheel slips and the rest do not. The expected volume equals that wheel's slip, so
        // the loudest wheel decides and an average over the wheels would fail the first row.
        rig.slip(1, c.slip);
        rig.frames(180);
        const AudioSource* s = rig.sfx->WheelSource(&rig.asphalt);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(rig.state(s).clip, (c.skid ? rig.skid : rig.roll).get()->clip()) << c.slip;
        EXPECT_NEAR(rig.state(s).volume, c.volume, 1e-3f) << c.slip;
    }
}

TEST(VehicleSFX, ImpactsPickTheirClipAndVolumeByLayerAndStrength) {
    struct Case {
        float speed;
        int layer;
        bool withBand;
        bool heavyClip;  ///< else the band's clip
        float volume;
    };
    const Case cases[] = {
        {10, 0, false, true, 0.5f},  // no entry: default clip at 10 / 20
        {30, 0, false, true, 1.0f},  // clamped to full
        {10, 3, true, false, 0.4f},  // a band ending at 25 m/s divides by 25
        {10, 4, true, true, 0.5f},   // the band's layers do not hold layer 4
        {30, 3, true, true, 1.0f},   // past the band: default
    };
    for (const Case& c : cases) {
        SoundRig rig;
        // The band covers layer 3 from 0 to 25 m/s. A hit at 10 on layer 3 gives 10 / 25 = 0.4
        // with the band's clip. The same hit on layer 4 falls back to the default clip at 10 / 20
        // = 0.5, and 30 on layer 3 lies past the band, where 30 / 20 is clamped to 1.
        if (c.withBand) {
            VehicleSFX::ColissionEvent band;
            band.Clip.reset(rig.impact.get());
            band.CollisionMask = LayerMask::of(3);
            band.MinMagnitudeCollision = 0;
            band.MaxMagnitudeCollision = 25;
            rig.sfx->CollisionEvents.push_back(band);
        }
        rig.frames(1);
        // The velocity runs straight against the contact normal, so the whole speed counts as
        // impact strength.
        rig.car->Collide(contact(Vec3(0, 0, c.speed), Vec3(0, 0, -1), c.layer));
        const SourceState* played = rig.lastPointPlay();
        ASSERT_NE(played, nullptr) << c.speed;
        EXPECT_EQ(played->clip, (c.heavyClip ? rig.heavy : rig.impact).get()->clip()) << c.speed;
        EXPECT_NEAR(played->volume, c.volume, 1e-5f) << c.speed << " m/s on layer " << c.layer;
        EXPECT_FLOAT_EQ(played->spatialBlend, 1.0f);
        EXPECT_FLOAT_EQ(played->minDistance, 6.0f) << "heard as far as the tyres";
    }
}

TEST(VehicleSFX, ImpactsCloserThanTheMinimumIntervalSoundOnce) {
    SoundRig rig;
    rig.frames(1);
    const Collision hit = contact(Vec3(0, 0, 12), Vec3(0, 0, -1));
    rig.car->Collide(hit);
    rig.frames(3);  // 0.05 s
    rig.car->Collide(hit);
    EXPECT_EQ(rig.pointPlays(), 1);
    rig.frames(4);  // past 0.1 s after the first
    // Seven frames, 0.117 s, have passed since the first impact but only four, 0.067 s, since the
    // one that was dropped. The sound plays because the interval is counted from the last impact
    // heard. If a dropped hit restarted it, this one would stay silent too.
    rig.car->Collide(hit);
    EXPECT_EQ(rig.pointPlays(), 2);
}

TEST(VehicleSFX, InvisibleCarsAndGlancingHitsPlayNoImpact) {
    SoundRig rig;
    rig.car->SetSpeed(20);
    rig.frames(1);
    // Along the wall: a scrape, not a bang.
    rig.car->Collide(contact(Vec3(20, 0, 0.5f), Vec3(0, 0, -1)));
    EXPECT_EQ(rig.pointPlays(), 0);
    EXPECT_EQ(rig.sfx->CurrentFrictionClip(), rig.scrape.get());
    EXPECT_TRUE(rig.state(rig.sfx->FrictionSource(rig.scrape.get())).playing);
    // Moving apart reads as glancing too.
    rig.frames(12);
    rig.car->Collide(contact(Vec3(0, 0, -5), Vec3(0, 0, -1)));
    EXPECT_EQ(rig.pointPlays(), 0);
}

TEST(VehicleSFX, AScrapeFadesOverHalfASecondAndStops) {
    SoundRig rig;
    rig.car->SetSpeed(30);
    rig.frames(1);
    // Rub reports a contact that lasts, where Collide reports a new one. It is called once here,
    // so the fade runs from this moment without being renewed.
    rig.car->Rub(contact(Vec3(20, 0, 0), Vec3(0, 0, -1)));
    const AudioSource* s = rig.sfx->FrictionSource(rig.scrape.get());
    ASSERT_EQ(s, rig.scrapeRef) << "the reference source keys the first scraping clip";
    rig.frames(1);
    EXPECT_TRUE(rig.state(s).playing);
    // One frame into a fade of half a second leaves about 0.97. After 15 frames half is left, and
    // after 31 frames, 0.52 s, the source has stopped.
    EXPECT_GT(rig.state(s).volume, 0.9f);
    EXPECT_NEAR(rig.state(s).pitch, 1.2f, 1e-4f);
    rig.frames(14);  // 0.25 s after the contact
    EXPECT_NEAR(rig.state(s).volume, 0.5f, 0.05f);
    rig.frames(16);
    EXPECT_FALSE(rig.state(s).playing);
    // A slow car does not scrape.
    rig.car->SetSpeed(0.5f);
    rig.car->Rub(contact(Vec3(1, 0, 0), Vec3(0, 0, -1)));
    EXPECT_FALSE(rig.state(s).playing);
}

TEST(VehicleSFX, ScrapingClipsComeFromTheBandsWithTheirOwnSources) {
    SoundRig rig;
    VehicleSFX::ColissionEvent band;
    band.Clip.reset(rig.heavy.get());
    band.CollisionMask = LayerMask::of(5);
    // The scraping speed is compared with this lower limit: 15 selects the band's clip, and 5 on
    // the same layer falls back to the default one.
    band.MinMagnitudeCollision = 10;
    rig.sfx->FrictionEvents.push_back(band);
    rig.car->SetSpeed(20);
    rig.frames(1);
    rig.car->Rub(contact(Vec3(15, 0, 0), Vec3(0, 0, -1), 5));
    EXPECT_EQ(rig.sfx->CurrentFrictionClip(), rig.heavy.get());
    const AudioSource* s = rig.sfx->FrictionSource(rig.heavy.get());
    ASSERT_NE(s, nullptr);
    // The band's clip is the first to scrape in this rig, yet it must get a source of its own and
    // not take over the reference.
    EXPECT_NE(s, rig.scrapeRef);
    EXPECT_TRUE(rig.state(s).playing);
    rig.car->Rub(contact(Vec3(5, 0, 0), Vec3(0, 0, -1), 5));  // under the band
    EXPECT_EQ(rig.sfx->CurrentFrictionClip(), rig.scrape.get());
}

TEST(CarSFX, EnginePitchFollowsTheRevsFromIdleToTheLimit) {
    struct Case {
        float rpm, pitch;
    };
    // Pitch runs evenly from 0.5 at 1000 rpm to 1.5 at 7000, so 4000, the midpoint, gives 1. The
    // last two rows lie outside that range and must be held at its ends.
    const Case cases[] = {{1000, 0.5f}, {4000, 1.0f}, {7000, 1.5f}, {9000, 1.5f}, {0, 0.5f}};
    SoundRig rig;
    for (const Case& c : cases) {
        rig.car->SetEngineRPM(c.rpm);
        // A single frame is enough for each row because the pitch is not smoothed, and for that
        // reason the rows can share one rig.
        rig.frames(1);
        EXPECT_NEAR(rig.state(rig.engineSource).pitch, c.pitch, 1e-5f) << c.rpm << " rpm";
    }
    EXPECT_FLOAT_EQ(rig.state(rig.engineSource).volume, 1.0f) << "the engine volume is left alone";
}

TEST(CarSFX, TurboWhistlesWithPressureAndBlowsOffOncePerSecondOfRealTime) {
    SoundRig rig;
    rig.car->SetTurbo(0.8f);
    rig.car->SetAcceleration(1);
    rig.frames(70);  // past the first real second
    EXPECT_NEAR(rig.state(rig.turbo).volume, 0.4f, 1e-5f);
    EXPECT_NEAR(rig.state(rig.turbo).pitch, 1.3f, 1e-5f);
    EXPECT_EQ(rig.state(rig.other).oneShotCount, 0);

    rig.car->SetAcceleration(0);  // lift
    rig.frames(1);
    ASSERT_EQ(rig.state(rig.other).oneShotCount, 1);
    EXPECT_EQ(rig.state(rig.other).oneShot(0)->clip, rig.blowOff.get()->clip());
    EXPECT_NEAR(rig.state(rig.other).oneShot(0)->volume, 0.4f, 1e-5f);

    // Back on the throttle and off again within the second: no second blow-off,
    // and slowing game time down does not make one sooner.
    rig.car->SetAcceleration(1);
    rig.frames(10);
    rig.world.setTimeScale(0.1f);
    rig.car->SetAcceleration(0);
    // With the 10 frames above this makes about 0.83 s since the blow-off, still inside the
    // second.
    rig.frames(40);
    EXPECT_EQ(rig.state(rig.other).oneShotCount, 1);
    // By now about 1.17 s of real time have gone by but only some 0.27 s of game time, so the
    // second blow-off proves which clock is used. The throttle has stayed closed all the while, so
    // a lift made too early is held back and not lost.
    rig.frames(20);  // more than a real second since the first
    EXPECT_EQ(rig.state(rig.other).oneShotCount, 2);
    // A shift in progress counts as a lift; low pressure never blows off.
    rig.world.setTimeScale(1);
    rig.car->SetTurbo(0.15f);
    // A second and a half exceeds the interval, so low pressure alone keeps the source quiet here.
    // It also leaves the interval elapsed, which the shift check below relies on to sound in a
    // single frame.
    rig.frames(90);
    EXPECT_EQ(rig.state(rig.other).oneShotCount, 2);
    rig.car->SetTurbo(0.8f);
    rig.car->SetAcceleration(1);
    // The throttle is fully open at this point, so the running shift timer is what has to count as
    // the lift.
    rig.car->SetShiftTimer(0.3f);
    rig.frames(1);
    EXPECT_EQ(rig.state(rig.other).oneShotCount, 3);
}

TEST(CarSFX, BoostSoundsWhileTheBoostBurns) {
    SoundRig rig;
    EXPECT_FALSE(rig.state(rig.boost).playing);
    rig.car->SetBoost(true);
    rig.frames(1);
    EXPECT_TRUE(rig.state(rig.boost).playing);
    rig.car->SetBoost(false);
    rig.frames(1);
    EXPECT_FALSE(rig.state(rig.boost).playing);
}

TEST(CarSFX, ACarWithoutTurboOrBoostStopsThoseSources) {
    SoundRig rig(false);
    EXPECT_FALSE(rig.state(rig.turbo).playing);
    // Boost and turbo pressure are set on the car even though its engine has neither. The engine's
    // flags must win over these live values.
    rig.car->SetBoost(true);
    rig.car->SetTurbo(1);
    rig.frames(70);
    rig.car->SetAcceleration(0);
    rig.frames(5);
    EXPECT_FALSE(rig.state(rig.boost).playing);
    EXPECT_EQ(rig.state(rig.other).oneShotCount, 0);
    EXPECT_TRUE(rig.state(rig.engineSource).playing);
}

TEST(CarSFX, BackfiresDrawEveryClipOfTheList) {
    {
        SoundRig rig;
        // With one clip in the list the draw has a single valid index, so five plays in a row must
        // all land on it.
        rig.sfx->BackFireClips = {Ref<AudioClipAsset>(rig.bang1.get())};
        for (int i = 0; i < 5; ++i) rig.car->Backfire();
        const SourceState& s = rig.state(rig.other);
        ASSERT_EQ(s.oneShotCount, 5);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(s.oneShot(i)->clip, rig.bang1.get()->clip());
    }
    SoundRig rig;
    rig.sfx->BackFireClips = {Ref<AudioClipAsset>(rig.bang1.get()),
                              Ref<AudioClipAsset>(rig.bang2.get()),
                              Ref<AudioClipAsset>(rig.bang3.get())};
    std::set<const AudioClip*> heard;
    // If the draw is even, the chance that 60 tries miss one of three clips is about 3 * (2/3)^60,
    // far below one in a billion, so a failure here points to a clip that cannot be drawn.
    for (int i = 0; i < 60; ++i) {
        rig.car->Backfire();
        const SourceState& s = rig.state(rig.other);
        // One-shots are numbered from the oldest, so the newest sits at the count minus one.
        heard.insert(s.oneShot(s.oneShotCount - 1)->clip.get());
    }
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_TRUE(heard.count(rig.bang3.get()->clip().get())) << "the last clip sounds too";
    // No clips: nothing.
    rig.sfx->BackFireClips.clear();
    const int before = rig.state(rig.other).oneShotCount;
    rig.car->Backfire();
    EXPECT_EQ(rig.state(rig.other).oneShotCount, before);
}

TEST(CarSFX, RemovingTheComponentSilencesItsSourcesAndItsHandlers) {
    SoundRig rig;
    rig.car->SetSpeed(20);
    rig.frames(10);
    AudioSource* tyres = rig.sfx->WheelSource(&rig.asphalt);
    ASSERT_TRUE(rig.state(tyres).playing);
    // Only the component is destroyed. The car and the sources live on, so the component has to
    // stop its loops and drop its handlers itself. The contact and the backfire below are still
    // raised by the car and must find nobody listening.
    rig.world.destroy(rig.sfx);
    rig.frames(1);
    EXPECT_FALSE(rig.state(tyres).playing);
    rig.car->Collide(contact(Vec3(0, 0, 12), Vec3(0, 0, -1)));
    rig.car->Backfire();
    EXPECT_EQ(rig.pointPlays(), 0);
    EXPECT_EQ(rig.state(rig.other).oneShotCount, 0);
}

TEST(CarSFX, SetUpWithoutACarLogsAndDisables) {
    World world;
    Log::setStderr(false);
    AudioWorld::of(world);
    // The error count is shared and keeps growing, so the test compares it with this starting
    // value.
    const int errors = Log::errorCount();
    auto* loose = world.createObject("Loose")->addComponent<CarSFX>();
    world.runFrames(2);
    EXPECT_EQ(Log::errorCount() - errors, 2) << "both the vehicle and the car message";
    EXPECT_FALSE(loose->enabled());

    // The counterpart on a proper car: the plain vehicle component finds its vehicle and stays
    // enabled.
    Rig rig;
    VehicleSFX* plain = nullptr;
    rig.addCar([&](GameObject& holder) { plain = holder.addComponent<VehicleSFX>(); });
    EXPECT_TRUE(plain->enabled());
    EXPECT_EQ(plain->Vehicle(), rig.car);
}

}  // namespace
}  // namespace presentation_test
