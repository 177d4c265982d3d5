// The shipped cars, surfaces and player rig carry what the sound and effects
// need: every car its sound rig and effects with all references resolved
// and every source placed in 3D (so rivals are heard where they are), every
// surface its rolling and sliding clips, and the rig an ear on its camera.

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_components.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/resources.h"
#include "engine/physics/physics_components.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_components.h"
#include "kit/ai/ai_components.h"
#include "kit/core/settings.h"
#include "kit/player/player_components.h"
#include "kit/presentation/car_sfx.h"
#include "kit/presentation/car_vfx.h"
#include "kit/presentation/display_components.h"
#include "kit/presentation/vehicle_effects_components.h"
#include "kit/vehicle/object_ground_entity.h"
#include "kit/vehicle/vehicle_components.h"
#include "presentation_fixture.h"

namespace presentation_test {
namespace {

// Sets up component types and the content root once per process. The tests can run in any order or
// alone, so each reaches this through load(), and the static flag turns later calls into no-ops. A
// new kind of component used by the templates has to be registered here before the first one is
// loaded.
void registerOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    registerPhysicsComponents();
    registerRenderComponents();
    registerAudioComponents();
    registerUiComponents();
    registerDefaultClips(1);
    GameBalance::registerSettingsAssets();
    registerVehicleComponents();
    registerAiComponents();
    registerPlayerComponents();
    registerVehicleEffectsComponents();
    registerDisplayComponents();
    Resources::setContentRoot(VANDREL_CONTENT_DIR);
}

// Loads a template by its content name. On failure it records a non-fatal test failure with the
// loader's reason and still returns null, so callers follow up with ASSERT_NE before they use the
// pointer.
GameObject* load(const char* name) {
    registerOnce();
    std::string why;
    GameObject* t = Resources::loadTemplate(name, why);
    EXPECT_NE(t, nullptr) << name << ": " << why;
    return t;
}

TEST(CarTemplates, EveryCarHasItsSoundsAndEffectsWired) {
    for (const char* name : {"cars/Hatchback", "cars/SportsCar", "cars/Pickup", "cars/HotHatch",
                             "cars/Roadster", "cars/RallyCar", "cars/OffroadSUV", "cars/MuscleCar",
                             "cars/SuperSaloon", "cars/Supercar"}) {
        GameObject* car = load(name);
        ASSERT_NE(car, nullptr);
        auto* sfx = car->getComponentInChildren<CarSFX>(true);
        auto* vfx = car->getComponentInChildren<CarVFX>(true);
        // A missing component ends the whole test here, since the lines below read through these
        // pointers. Cars later in the list then go unchecked until this one is mended.
        ASSERT_NE(sfx, nullptr) << name;
        ASSERT_NE(vfx, nullptr) << name;
        // The reference is tested before clip() is called on it, so an unresolved source shows up
        // as a failed expectation and not as a crash.
        EXPECT_TRUE(sfx->EngineSource && sfx->EngineSource->clip()) << name;
        EXPECT_TRUE(sfx->WheelsEffectSourceRef && sfx->OtherEffectsSource) << name;
        EXPECT_TRUE(sfx->FrictionEffectSourceRef && sfx->FrictionEffectSourceRef->clip())
            << name << ": the reference scraping source keys the first clip";
        EXPECT_TRUE(sfx->TurboSource && sfx->BoostSource && sfx->TurboBlowOffClip) << name;
        EXPECT_TRUE(sfx->DefaultCollisionClip && sfx->DefaultFrictionClip) << name;
        EXPECT_EQ(sfx->BackFireClips.size(), 3u) << name;
        // The size alone would also accept three empty references, so each clip is checked as
        // well.
        for (const auto& c : sfx->BackFireClips) EXPECT_TRUE(c) << name;
        // Walks the sources under the object that holds CarSFX, so a source added there later is
        // covered without naming it here. A blend of 1 is fully 3D; anything less would let part
        // of the sound ignore distance and direction.
        for (AudioSource* s : sfx->gameObject().getComponentsInChildren<AudioSource>(true))
            EXPECT_FLOAT_EQ(s->spatialBlend(), 1.0f) << name << " " << s->gameObject().name();

        EXPECT_TRUE(vfx->TrailRef && vfx->DefaultCollisionParticles) << name;
        EXPECT_GT(vfx->TrailPoolSize, 0) << name;
        EXPECT_FALSE(vfx->ExhaustParticles.empty()) << name;
        // Boost flames and backfire flashes are matched to the exhausts by count: a car with two
        // exhaust emitters needs two of each.
        EXPECT_EQ(vfx->BoostParticles.size(), vfx->ExhaustParticles.size()) << name;
        EXPECT_EQ(vfx->BackFireParticles.size(), vfx->ExhaustParticles.size()) << name;
        for (const auto& e : vfx->ExhaustParticles) EXPECT_TRUE(e) << name;
        EXPECT_TRUE(vfx->EngineHealth75Particles && vfx->EngineHealth50Particles &&
                    vfx->EngineHealth25Particles)
            << name;
    }
}

TEST(CarTemplates, TheFastCarsPitchTheEngineNoteToTheirEngines) {
    // A slow-revving big V8 growls below the shared note, a high-revving
    // mid-engined one climbs above it; the others keep the shared pitch.
    const CarSFX shared;
    // One car with the pitch range its template should give.
    struct Note {
        const char* car;
        float low, high;  ///< expected pitch at idle and at the limit
    };
    // The Hatchback row takes its numbers from a default CarSFX, so it follows any change to the
    // defaults. The other rows are literals and must be edited together with their templates.
    for (const Note& n :
         {Note{"cars/Hatchback", shared.MinEnginePitch, shared.MaxEnginePitch},
          Note{"cars/MuscleCar", 0.38f, 1.2f}, Note{"cars/SuperSaloon", 0.45f, 1.35f},
          Note{"cars/Supercar", 0.55f, 1.75f}}) {
        GameObject* car = load(n.car);
        ASSERT_NE(car, nullptr);
        auto* sfx = car->getComponentInChildren<CarSFX>(true);
        ASSERT_NE(sfx, nullptr) << n.car;
        EXPECT_FLOAT_EQ(sfx->MinEnginePitch, n.low) << n.car;
        EXPECT_FLOAT_EQ(sfx->MaxEnginePitch, n.high) << n.car;
    }
}

TEST(CarTemplates, EverySurfaceRollsAndSlidesAudibly) {
    for (const char* name : {"ground/Asphalt", "ground/Grass", "ground/Sand", "ground/Mud",
                             "ground/Gravel", "ground/Snow", "ground/Ice"}) {
        GameObject* g = load(name);
        ASSERT_NE(g, nullptr);
        // Looked up on the template's root object, not among its children.
        const auto* entity = g->getComponent<ObjectGroundEntity>();
        ASSERT_NE(entity, nullptr) << name;
        const GroundConfig& c = entity->GroundConfig;
        EXPECT_TRUE(c.IdleAudioClip && c.SlipAudioClip) << name;
        // One clip assigned to both slots would pass the check above, yet rolling and sliding
        // would then sound alike.
        EXPECT_NE(c.IdleAudioClip.get(), c.SlipAudioClip.get()) << name;
        EXPECT_TRUE(c.SlipParticles) << name << ": a slide throws something up";
        // An empty reference has already failed the line above; the guard keeps get() from being
        // asked about it. What remains to prove is that the referenced object really carries an
        // emitter.
        if (c.SlipParticles) {
            EXPECT_NE(c.SlipParticles.get<ParticleEmitter>(), nullptr) << name;
        }
    }
}

TEST(CarTemplates, ThePlayerHearsFromTheCamera) {
    // Both rigs are separate templates, so a change to the camera set-up of one has to be repeated
    // in the other.
    for (const char* name : {"rigs/PlayerController", "rigs/PlayerController_ForMobile"}) {
        GameObject* rig = load(name);
        ASSERT_NE(rig, nullptr);
        auto* ear = rig->getComponentInChildren<AudioListener>(true);
        ASSERT_NE(ear, nullptr) << name;
        // The name is compared exactly, so renaming the camera object in a rig template fails here
        // even if the listener is still on it.
        EXPECT_EQ(ear->gameObject().name(), "Camera") << name;
    }
}

}  // namespace
}  // namespace presentation_test
