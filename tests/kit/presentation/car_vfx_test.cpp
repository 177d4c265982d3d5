/*
 * Runs a car's visual effects in a small world and checks skid marks, tyre particles, collision
 * sprays, exhaust puffs and engine smoke by counting. A rig builds the car with one known emitter
 * per effect; each test then pushes state into the car, its wheels or its engine, runs frames, and
 * reads pool and particle counts. Continuous effects such as marks and exhaust need a frame after
 * the state is set. Collisions, rubs, backfires, engine damage and a car reset are answered inside
 * the call itself, so those are checked without one.
 */
#include "kit/presentation/car_vfx.h"

#include <gtest/gtest.h>

#include "engine/core/resources.h"
#include "engine/render/camera.h"
#include "engine/render/render_components.h"
#include "presentation_fixture.h"

// Counts every operator new of this test binary, so a test can tell that a
// slide takes its marks without touching the heap.
#include "support/alloc_counter.h"

namespace presentation_test {
namespace {

// Registers the render components on first use and returns the named effect template, or null
// after recording a failure with the loader's reason.
GameObject* effectTemplate(const char* name) {
    static bool registered = false;
    if (!registered) {
        registerRenderComponents();
        // Once: pointing the resources somewhere drops what they had loaded.
        Resources::setContentRoot(VANDREL_CONTENT_DIR);
        registered = true;
    }
    std::string why;
    GameObject* t = Resources::loadTemplate(name, why);
    EXPECT_NE(t, nullptr) << why;
    return t;
}

// A car with CarVFX, its skid-mark template and emitters, and three
// surfaces: asphalt (smoke when sliding, hot tyres only), grass (bits when
// rolling, with the speed; spray when sliding) and bare (nothing).
struct EffectsRig : Rig {
    // Kept as members because ground() hands the wheels their addresses.
    GroundConfig asphalt, grass, bare;
    CarVFX* vfx = nullptr;
    TrailRenderer* trailRef = nullptr;
    ParticleEmitter *sparks = nullptr, *dust = nullptr, *exhaust = nullptr, *flame = nullptr;
    ParticleEmitter *flash = nullptr, *smoke75 = nullptr, *smoke50 = nullptr, *smoke25 = nullptr;

    // The default pool of two is smaller than the four wheels, so a first slide both uses pooled
    // marks and has to add more.
    explicit EffectsRig(int poolSize = 2, float markLife = 3.0f) {
        asphalt.Caption = "Asphalt";
        asphalt.TemperatureDependent = true;
        asphalt.SlipParticles.object.reset(effectTemplate("effects/TyreSmoke"));
        grass.Caption = "Grass";
        grass.SpeedDependent = true;
        grass.IdleParticles.object.reset(effectTemplate("effects/GrassBits"));
        grass.SlipParticles.object.reset(effectTemplate("effects/GrassSpray"));
        bare.Caption = "Bare";
        // Everything the effects read at set-up is filled in inside this callback: by the time the
        // constructor returns the pool has already been built from TrailRef and TrailPoolSize, and
        // values set later would miss it.
        addCar([&](GameObject& holder) {
            const auto emitterOn = [&](const char* name) {
                auto* e =
                    world.createObject(name, &holder.transform())->addComponent<ParticleEmitter>();
                // Emitters must stay silent by themselves, or the particle counts would include
                // more than what the effects code asked for.
                e->playOnCreated = false;
                return e;
            };
            sparks = emitterOn("Sparks");
            dust = emitterOn("Dust");
            exhaust = emitterOn("Exhaust");
            flame = emitterOn("Flame");
            flash = emitterOn("Flash");
            smoke75 = emitterOn("Smoke75");
            smoke50 = emitterOn("Smoke50");
            smoke25 = emitterOn("Smoke25");
            trailRef =
                world.createObject("SkidMark", &holder.transform())->addComponent<TrailRenderer>();
            trailRef->time = markLife;
            trailRef->flatOnGround = true;
            vfx = holder.addComponent<CarVFX>();
            vfx->TrailRef.reset(trailRef);
            vfx->TrailPoolSize = poolSize;
            vfx->DefaultCollisionParticles.reset(sparks);
            // A band for soft contacts on any layer, up to 3 m/s. With it, an impact of 0.5 m/s
            // goes to dust, while one of 10 m/s finds no band and falls back to the default
            // sparks.
            VehicleVFX::CollissionParticles low;
            low.Particles.reset(dust);
            low.CollisionLayer = LayerMask::all();
            low.MaxMagnitudeCollision = 3;
            vfx->CollisionParticlesList.push_back(low);
            vfx->ExhaustParticles.emplace_back(exhaust);
            vfx->BoostParticles.emplace_back(flame);
            vfx->BackFireParticles.emplace_back(flash);
            vfx->EngineHealth75Particles.reset(smoke75);
            vfx->EngineHealth50Particles.reset(smoke50);
            vfx->EngineHealth25Particles.reset(smoke25);
        });
        ground(&asphalt);
    }
    // Puts all four wheels on one surface. Null stands for no surface at all, which one of the
    // camera tests uses to keep the tyres out of the decision.
    void ground(const GroundConfig* g) {
        for (StateWheel* w : wheels) w->SetGround(g);
    }
    // Gives every wheel the same slip. It stays until the next call or until the car is reset.
    void slide(bool on) {
        for (StateWheel* w : wheels) w->SetSlip(0, on ? 0.8f : 0.0f, on ? 1.0f : 0.0f);
    }
    // Counts wheels that hold a mark now; fading marks belong to no wheel and are left out.
    int activeMarks() {
        int n = 0;
        for (StateWheel* w : wheels) n += vfx->ActiveTrail(w) != nullptr;
        return n;
    }
    // Finds the emitter that actually throws the particles: the effects make their own copy of a
    // surface's template and look it up by the template's pointer. The result can be null, as for
    // a surface without that effect.
    ParticleEmitter* copyOf(const PrefabRef<ParticleEmitter>& p) {
        return vfx->GroundEmitter(p.object.get());
    }
};

TEST(VehicleVFX, ASlideLeavesOneMarkPerWheelThatFadesThenReturnsToThePool) {
    EffectsRig rig(2, 3.0f);
    EXPECT_FALSE(rig.trailRef->gameObject().activeSelf()) << "the template mark is hidden";
    EXPECT_EQ(rig.vfx->FreeTrailCount(), 2);
    rig.car->SetSpeed(15);
    rig.slide(true);
    rig.frames(30);
    EXPECT_EQ(rig.activeMarks(), 4);
    EXPECT_EQ(rig.vfx->TrailCount(), 4) << "two from the pool, two cloned";
    // This one mark is followed by pointer through the whole cycle: on the wheel, fading on the
    // road, then back in the pool.
    TrailRenderer* mark = rig.vfx->ActiveTrail(rig.wheels[2]);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->transform().parent(), &rig.wheels[2]->transform());
    // Drawn at the bottom of the wheel, lifted off the ground a little.
    const Vec3 bottom = rig.wheels[2]->WheelView->position() +
                        rig.wheels[2]->transform().up() * (0.05f - rig.wheels[2]->Radius());
    // The offset along the wheel's up axis is 0.05 minus the radius: for a radius of 0.35 that is
    // 0.30 below the centre, so 0.05 above the lowest point of the tyre.
    EXPECT_LT(vec::distance(mark->transform().position(), bottom), 1e-4f);

    rig.slide(false);
    rig.frames(1);
    EXPECT_EQ(rig.activeMarks(), 0);
    EXPECT_EQ(rig.vfx->FadingTrailCount(), 4);
    EXPECT_TRUE(mark->gameObject().activeSelf()) << "the mark stays on the road";
    // Had it stayed a child of the wheel, the finished mark would be dragged along with the car.
    EXPECT_EQ(mark->transform().parent(), rig.vfx->ParentForEffects());
    rig.frames(170);  // under its 3 s life
    EXPECT_EQ(rig.vfx->FadingTrailCount(), 4);
    // The frame counts are chosen around the 3 s life: the first wait ends just inside it and
    // these 20 frames carry past it. Changing the life or the frame length means changing both.
    rig.frames(20);
    EXPECT_EQ(rig.vfx->FadingTrailCount(), 0);
    EXPECT_EQ(rig.vfx->FreeTrailCount(), 4);
    EXPECT_FALSE(mark->gameObject().activeSelf());
    // Old points must be gone before the mark is reused, or the next slide would start with the
    // previous track still drawn.
    EXPECT_EQ(mark->pointCount(), 0);

    // The next slide takes pooled marks and clones none.
    rig.slide(true);
    rig.frames(5);
    EXPECT_EQ(rig.activeMarks(), 4);
    EXPECT_EQ(rig.vfx->TrailCount(), 4);
    // The total of 4 is made up of active, fading and free marks, so four active ones leave none
    // free.
    EXPECT_EQ(rig.vfx->FreeTrailCount(), 0);
}

TEST(VehicleVFX, AWheelInTheAirStopsItsMarkAtOnce) {
    EffectsRig rig;
    rig.car->SetSpeed(15);
    rig.slide(true);
    rig.frames(5);
    ASSERT_EQ(rig.activeMarks(), 4);
    RigidBody* body = rig.car->gameObject().getComponent<RigidBody>();
    body->setVelocity(Vec3(0, 10, 0));  // thrown up off its wheels
    rig.frames(6);
    // Checks the premise first: if the push did not lift the car, the counts below would say
    // nothing. The slip is never switched off, so losing the ground is the only thing that can end
    // the marks.
    ASSERT_FALSE(rig.wheels[0]->IsGrounded());
    EXPECT_EQ(rig.activeMarks(), 0);
    EXPECT_EQ(rig.vfx->FadingTrailCount(), 4);
}

TEST(VehicleVFX, ResettingTheCarOrAskingTheWheelToStopReleasesMarks) {
    EffectsRig rig;
    rig.car->SetSpeed(15);
    rig.slide(true);
    rig.frames(5);
    ASSERT_EQ(rig.activeMarks(), 4);
    rig.car->ResetVehicleAction.invoke();
    // No frame has run since the reset, so the marks were released by the action itself.
    EXPECT_EQ(rig.activeMarks(), 0);
    EXPECT_EQ(rig.vfx->FadingTrailCount(), 4);
    rig.slide(true);  // the wheels forget their slip on a reset
    // Stops one wheel while the other three go on sliding, which shows that the request is per
    // wheel.
    rig.wheels[1]->StopEmitFX = true;
    rig.frames(1);
    EXPECT_EQ(rig.activeMarks(), 3);
    EXPECT_EQ(rig.vfx->ActiveTrail(rig.wheels[1]), nullptr);
}

TEST(VehicleVFX, ThePoolStopsGrowingAndTakesOverTheOldestFadingMark) {
    // With no starting pool and a life of 100 s, no mark fades out during the test, so none can
    // come back as free.
    EffectsRig rig(0, 100.0f);
    rig.car->SetSpeed(15);
    for (int i = 0; i < 15; ++i) {  // 60 marks wanted, all still fading
        rig.slide(true);
        rig.frames(2);
        rig.slide(false);
        rig.frames(2);
    }
    // 15 slides on 4 wheels ask for 60 marks, which has to be at least kMaxTrails for the limit to
    // be reached. If the limit is raised beyond 60, this loop needs more rounds.
    EXPECT_EQ(rig.vfx->TrailCount(), VehicleVFX::kMaxTrails);
    rig.slide(true);
    rig.frames(2);
    // With the pool full and nothing free, four wheels can get marks only by taking them from
    // those still fading.
    EXPECT_EQ(rig.activeMarks(), 4);
    EXPECT_EQ(rig.vfx->TrailCount(), VehicleVFX::kMaxTrails);
}

TEST(VehicleVFX, SlidesStartedAndEndedManyTimesAllocateNothing) {
    EffectsRig rig(2, 1.0f);
    rig.car->SetSpeed(15);
    rig.slide(true);  // warm-up: one slide and its fade, with the asphalt's smoke copied
    rig.frames(10);
    rig.slide(false);
    rig.frames(80);
    ASSERT_EQ(rig.vfx->FadingTrailCount(), 0);

    // Read after the warm-up, so one-time allocations such as copying the smoke emitter are not
    // counted. The counter covers the whole binary, so everything up to the second reading counts,
    // the expectations in the loop included.
    const long long before = bench::allocations();
    // Short slides, many more marks than the pool holds: the pool grows to
    // its limit out of the reserve, then takes over fading marks; later the
    // faded ones come back and are used again.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 15; ++i) {
            rig.slide(true);
            rig.frames(2);
            rig.slide(false);
            rig.frames(2);
        }
        EXPECT_EQ(rig.vfx->TrailCount(), VehicleVFX::kMaxTrails) << round;
        // Longer than the 1 s life given to the marks, so each round ends with every mark faded
        // and the next one starts from a full pool.
        rig.frames(80);
        EXPECT_EQ(rig.vfx->FadingTrailCount(), 0) << round;
    }
    EXPECT_EQ(bench::allocations() - before, 0);
    // The reserve is used up because every mark in it has moved into the pool, and with nothing
    // active or fading all of them are free.
    EXPECT_EQ(rig.vfx->ReservedTrailCount(), 0);
    EXPECT_EQ(rig.vfx->FreeTrailCount(), VehicleVFX::kMaxTrails);
}

TEST(VehicleVFX, TyreParticlesFollowEachSurfacesThresholds) {
    struct Case {
        const char* what;
        int surface;  ///< 0 asphalt, 1 grass, 2 bare
        bool sliding;
        float temperature, speed;
        bool idleEmits, slipEmits;
    };
    // Rows are built to differ in one condition: the first two only in temperature (1 against 0),
    // the fourth and fifth only in speed (15 against 0), the fifth and sixth only in sliding. The
    // first and last differ only in the surface.
    const Case cases[] = {
        {"hot tyres sliding on asphalt smoke", 0, true, 1.0f, 15, false, true},
        {"cold tyres sliding on asphalt do not", 0, true, 0.0f, 15, false, false},
        {"rolling on asphalt throws nothing", 0, false, 1.0f, 15, false, false},
        {"rolling on grass throws bits", 1, false, 0.0f, 15, true, false},
        {"standing on grass throws none", 1, false, 0.0f, 0, false, false},
        {"sliding on grass sprays, whatever the speed", 1, true, 0.0f, 0, false, true},
        {"a bare surface has no particles", 2, true, 1.0f, 15, false, false},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so particles left from the one before cannot be counted.
        EffectsRig rig;
        const GroundConfig* g[] = {&rig.asphalt, &rig.grass, &rig.bare};
        rig.ground(g[c.surface]);
        for (StateWheel* w : rig.wheels) w->SetTemperature(c.temperature);
        rig.car->SetSpeed(c.speed);
        rig.slide(c.sliding);
        rig.frames(20);
        const GroundConfig& s = *g[c.surface];
        ParticleEmitter* idle = rig.copyOf(s.IdleParticles);
        ParticleEmitter* slip = rig.copyOf(s.SlipParticles);
        // A missing copy counts as emitting nothing, which is the expected answer for surfaces
        // that have no such effect.
        EXPECT_EQ(idle && idle->particleCount() > 0, c.idleEmits) << c.what;
        EXPECT_EQ(slip && slip->particleCount() > 0, c.slipEmits) << c.what;
        if (slip && c.slipEmits) {
            // A zero time step, so the particles are no older when the batch is read. The
            // tolerance on the size only absorbs rounding.
            slip->simulate(0);
            for (const auto& p : slip->batch().particles)
                EXPECT_GE(p.size, 1.0f - 1e-4f) << c.what << ": never under a metre at birth";
        }
    }
}

TEST(VehicleVFX, OffScreenCarsAndDeadWheelsThrowNothing) {
    EffectsRig rig;
    rig.ground(&rig.grass);
    rig.car->SetSpeed(15);
    rig.wheels[0]->Health = 0;  // torn off
    rig.frames(1);
    ParticleEmitter* bits = rig.copyOf(rig.grass.IdleParticles);
    const int threeWheels = bits->particleCount();
    EXPECT_GT(threeWheels, 0);
    // One frame gives at most one particle per wheel, so more than 3 would mean the dead wheel
    // still throws.
    EXPECT_LE(threeWheels, 3);
    EffectsRig hidden;
    hidden.ground(&hidden.grass);
    hidden.car->SetSpeed(15);
    hidden.car->MarkHidden();
    hidden.frames(10);
    EXPECT_EQ(hidden.copyOf(hidden.grass.IdleParticles)->particleCount(), 0);
    // The same 10 m/s impact gives sparks on a visible car, so zero here comes from the car being
    // hidden.
    hidden.car->Collide(contact(Vec3(0, 0, 10), Vec3(0, 0, -1)));
    EXPECT_EQ(hidden.sparks->particleCount(), 0);
}

TEST(VehicleVFX, SpraysPickTheirEmitterByImpactSpeedAlongTheNormal) {
    EffectsRig rig;
    rig.car->SetSpeed(20);
    rig.frames(1);
    // Nearly along the wall at 20 m/s: only 0.5 m/s into it, the low band.
    rig.car->Rub(contact(Vec3(20, 0, 0.5f), Vec3(0, 0, -1)));
    // Speed along the normal is |20*0 + 0.5*(-1)| = 0.5, below the band's limit of 3. Going by the
    // full speed of about 20 would have picked the sparks.
    EXPECT_EQ(rig.dust->particleCount(), 1);
    EXPECT_EQ(rig.sparks->particleCount(), 0);
    // Waits out the minimum interval between sprays; otherwise the next contact would be dropped,
    // as the one a single frame later is.
    rig.frames(7);
    // Head on with three contact points: one spark at each.
    rig.car->Collide(contact(Vec3(0, 0, 10), Vec3(0, 0, -1), 0, nullptr, 3));
    EXPECT_EQ(rig.sparks->particleCount(), 3);
    // Within the minimum interval: nothing more.
    rig.frames(1);
    rig.car->Collide(contact(Vec3(0, 0, 10), Vec3(0, 0, -1)));
    EXPECT_EQ(rig.sparks->particleCount(), 3);
    // Rubbing slower than 1 m/s sprays nothing.
    rig.frames(10);
    rig.car->SetSpeed(0.5f);
    rig.car->Rub(contact(Vec3(0, 0, 10), Vec3(0, 0, -1)));
    // The contact still reports 10 m/s and the interval has passed, so it is the car's own speed
    // of 0.5 that holds the spray back.
    EXPECT_EQ(rig.sparks->particleCount(), 3);
}

TEST(CarVFX, ExhaustUnderLoadBoostFlamesUnderThrottleAndBackfireFlashes) {
    EffectsRig rig;
    // Just under the load at which exhaust starts; 0.1 itself already counts as load.
    rig.car->SetLoad(0.09f);
    rig.frames(1);
    EXPECT_EQ(rig.exhaust->particleCount(), 0);
    rig.car->SetLoad(0.1f);
    rig.frames(3);
    // One puff per frame from the single exhaust emitter: 3 frames, 3 particles.
    EXPECT_EQ(rig.exhaust->particleCount(), 3);
    rig.car->SetBoost(true);
    rig.car->SetAcceleration(0);
    rig.frames(2);
    // Boost alone is not enough; flames also need the throttle, which is still 0 here.
    EXPECT_EQ(rig.flame->particleCount(), 0);
    rig.car->SetAcceleration(1);
    rig.frames(2);
    EXPECT_EQ(rig.flame->particleCount(), 2);
    rig.car->Backfire();
    EXPECT_EQ(rig.flash->particleCount(), 1);
}

TEST(CarVFX, WithNoCameraOnAnUnseenCarPuffsNothingUntilOneComesOn) {
    EffectsRig rig;
    rig.car->SetLoad(1);
    rig.car->SetBoost(true);
    rig.car->SetAcceleration(1);
    // There is no camera in this world yet, so the car's own visibility decides, and load, boost
    // and throttle are all set to rule out other reasons for silence.
    rig.car->MarkHidden();
    rig.frames(5);
    rig.car->Backfire();
    EXPECT_EQ(rig.exhaust->particleCount(), 0);
    EXPECT_EQ(rig.flame->particleCount(), 0);
    EXPECT_EQ(rig.flash->particleCount(), 0);
    // A camera that comes on sees puffs from its first frame, even before the
    // car's own visibility is looked at again.
    Camera* camera = rig.world.createObject("Camera")->addComponent<Camera>();
    rig.frames(2);
    // Two frames, two puffs, although the car is still marked hidden: an active camera overrides
    // that answer.
    EXPECT_EQ(rig.exhaust->particleCount(), 2);
    EXPECT_EQ(rig.flame->particleCount(), 2);
    rig.car->Backfire();
    EXPECT_EQ(rig.flash->particleCount(), 1);
    // Switched off again: the live puffs run out, no new ones come.
    camera->setEnabled(false);
    rig.frames(1);
    // Taken one frame after the camera went off; the next frame must add nothing to it.
    const int left = rig.exhaust->particleCount();
    rig.frames(1);
    EXPECT_EQ(rig.exhaust->particleCount(), left);
    rig.car->Backfire();
    EXPECT_EQ(rig.flash->particleCount(), 1);
}

// With no camera the puffs follow the car's visibility of the same frame:
// the tyres' answer when they asked, the car's own when no wheel touched
// ground, never an answer left from an earlier frame.
TEST(CarVFX, WithNoCameraThePuffsFollowTheCarsAnswerOfTheSameFrame) {
    EffectsRig rig;
    rig.car->SetLoad(1);
    rig.frames(2);
    EXPECT_EQ(rig.exhaust->particleCount(), 2) << "seen: the tyres asked";
    // Without a surface no wheel asks about visibility, so the car has to ask for itself.
    rig.ground(nullptr);
    rig.frames(1);
    EXPECT_EQ(rig.exhaust->particleCount(), 3) << "seen: the car asked itself";
    rig.car->MarkHidden();
    rig.frames(2);
    // An answer kept from the earlier, visible frames would have added two puffs and made this 5.
    EXPECT_EQ(rig.exhaust->particleCount(), 3) << "hidden, no wheel on the ground";
    rig.ground(&rig.asphalt);
    rig.frames(1);
    EXPECT_EQ(rig.exhaust->particleCount(), 3) << "hidden, asked by the tyres";
}

TEST(CarVFX, EngineSmokeShowsInThreeStagesOfHealth) {
    struct Case {
        float health;
        bool s75, s50, s25;
    };
    // The limits belong to the lower stage: 0.75 already smokes, and 0.5 swaps the first smoke for
    // the second. The last stage is added to the second and does not replace it, so at 0.2 both
    // show.
    const Case cases[] = {{0.8f, false, false, false}, {0.75f, true, false, false},
                          {0.7f, true, false, false},  {0.5f, false, true, false},
                          {0.4f, false, true, false},  {0.2f, false, true, true}};
    EffectsRig rig;
    EXPECT_FALSE(rig.smoke75->gameObject().activeSelf());
    EXPECT_FALSE(rig.smoke50->gameObject().activeSelf());
    EXPECT_FALSE(rig.smoke25->gameObject().activeSelf());
    for (const Case& c : cases) {
        // SetDamage takes a loss from the present health, not a target. Going from 1.0 to 0.8
        // needs 100 - 80 = 20, then 0.8 to 0.75 needs 5, so the cases must run from high health to
        // low.
        const float damage = rig.engine->HealthPercent() * 100 - c.health * 100;
        rig.engine->SetDamage(damage);
        ASSERT_NEAR(rig.engine->HealthPercent(), c.health, 1e-4f);
        EXPECT_EQ(rig.smoke75->gameObject().activeSelf(), c.s75) << c.health;
        EXPECT_EQ(rig.smoke50->gameObject().activeSelf(), c.s50) << c.health;
        EXPECT_EQ(rig.smoke25->gameObject().activeSelf(), c.s25) << c.health;
    }
}

TEST(CarVFX, SetUpWithoutACarLogsAndDisables) {
    World world;
    Log::setStderr(false);
    // Only the difference is checked, since earlier tests in the same process may have logged
    // errors too.
    const int errors = Log::errorCount();
    auto* loose = world.createObject("Loose")->addComponent<CarVFX>();
    world.runFrames(1);
    EXPECT_EQ(Log::errorCount() - errors, 1);
    EXPECT_FALSE(loose->enabled());

    Rig rig;
    VehicleVFX* plain = nullptr;
    // The base class by itself, on a proper car, sets up and stays enabled without any effect
    // assigned.
    rig.addCar([&](GameObject& holder) { plain = holder.addComponent<VehicleVFX>(); });
    EXPECT_TRUE(plain->enabled());
    ASSERT_NE(plain->ParentForEffects(), nullptr);
    EXPECT_EQ(plain->ParentForEffects()->gameObject().name(), "Effects for Car");
    // The effects parent is a root object, so marks and particles handed to it stay where they are
    // when the car drives on.
    EXPECT_EQ(plain->ParentForEffects()->parent(), nullptr);
}

}  // namespace
}  // namespace presentation_test
