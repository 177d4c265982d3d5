// What a lamp tells the animation controller on its object ("LightIsOn",
// "IsBroken"), and headlights that come on by themselves in a dark scene.

#include "engine/render/animator.h"
#include "engine/render/light.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scene_environment.h"
#include "kit/presentation/car_lighting.h"
#include "kit/presentation/light_object.h"
#include "kit/vehicle/vehicle_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace vehicle_test;

constexpr float kFrame = 1.0f / 60.0f;

// A world with one car that has an animated headlight and a brake lamp without an animator. The
// two materials are owned here and the lamps get plain pointers to them, so they have to last as
// long as the world is run.
struct LitCar {
    Rig rig;
    CarProbe* car = nullptr;
    CarLighting* lighting = nullptr;
    LightObject* head = nullptr;
    LightObject* tail = nullptr;
    engine::Animator* headAnimator = nullptr;
    std::unique_ptr<MaterialAsset> off = std::make_unique<MaterialAsset>();
    std::unique_ptr<MaterialAsset> on = std::make_unique<MaterialAsset>();

    explicit LitCar(const engine::SceneEnvironment* copyFrom = nullptr) {
        // The environment goes into the world before the car exists, so it is there when the car
        // sets up. Without a source the world gets none at all, which is a case of its own.
        if (copyFrom) {
            auto* env = rig.world.createObject("Sky")->addComponent<engine::SceneEnvironment>();
            env->environment = copyFrom->environment;
        }
        car = rig.addCar();
        car->runSteps = false;
        lighting = car->gameObject().addComponent<CarLighting>();
        head = lamp("Head", CarLightType::Main, true);
        headAnimator = head->gameObject().getComponent<engine::Animator>();
        tail = lamp("Tail", CarLightType::Brake);
    }
    // Builds a lamp as a child of the car: a renderer showing the off material, the LightObject,
    // and a light on a child object of its own, so the beam can be switched without hiding the
    // lamp.
    LightObject* lamp(const char* name, CarLightType type, bool animated = false) {
        GameObject* o = rig.world.createObject(name, &car->transform());
        o->addComponent<MeshRenderer>()->materials = {engine::Ref<MaterialAsset>(off.get())};
        if (animated) o->addComponent<engine::Animator>();
        auto* l = o->addComponent<LightObject>();
        l->CarLightType = type;
        l->OnLightMaterial.reset(on.get());
        l->LightGO.reset(rig.world.createObject("Beam", &o->transform())->addComponent<Light>());
        return l;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rig.world.frame(kFrame);
    }
};

TEST(LampFlags, TheAnimatorFollowsTheLampAndLearnsItBroke) {
    LitCar c;
    // One frame lets the lamp set itself up and find its animator.
    c.frames(1);
    ASSERT_EQ(c.head->LightsAnimator(), c.headAnimator);
    EXPECT_FALSE(c.headAnimator->GetBool("LightIsOn"));
    EXPECT_FALSE(c.headAnimator->GetBool("IsBroken"));
    c.lighting->SwitchMainLights();
    EXPECT_TRUE(c.headAnimator->GetBool("LightIsOn"));
    c.lighting->SwitchMainLights();
    EXPECT_FALSE(c.headAnimator->GetBool("LightIsOn"));
    // A third switch leaves the lamp lit, so it breaks while on and the last reported state is
    // true.
    c.lighting->SwitchMainLights();

    c.head->Kill();
    EXPECT_TRUE(c.headAnimator->GetBool("IsBroken"));
    EXPECT_FALSE(c.head->LightIsOn());
    // A broken lamp no longer reports switching: the last lit state stands.
    EXPECT_TRUE(c.headAnimator->GetBool("LightIsOn"));
    c.lighting->SwitchMainLights();
    // Off and on again: even with the main lights back on, the broken lamp stays dark.
    c.lighting->SwitchMainLights();
    EXPECT_FALSE(c.head->LightIsOn());
    EXPECT_TRUE(c.headAnimator->GetBool("IsBroken"));
    // A lamp without an animation controller switches as before.
    EXPECT_EQ(c.tail->LightsAnimator(), nullptr);
}

struct Sky {
    const char* name;
    float sunIntensity;
    bool night;
    bool headlightsOn;
};

class DarkScenes : public ::testing::TestWithParam<Sky> {};

TEST_P(DarkScenes, CarsSetOffWithHeadlightsOnlyWhenItIsDark) {
    const Sky& sky = GetParam();
    engine::SceneEnvironment env;
    env.environment.sun.intensity = sky.sunIntensity;
    env.environment.night = sky.night;
    // Only the settings are copied from env, which itself is never part of a world.
    LitCar c(&env);
    c.frames(2);
    EXPECT_EQ(c.lighting->MainLightsIsOn(), sky.headlightsOn);
    EXPECT_EQ(c.head->LightIsOn(), sky.headlightsOn);
    EXPECT_EQ(c.head->LightGO->gameObject().activeSelf(), sky.headlightsOn);
    // A brake lamp does not follow the main lights, whatever the sky.
    EXPECT_FALSE(c.tail->LightIsOn());
    // The driver can still switch them either way, and nothing switches
    // them back behind the driver's back.
    c.lighting->SwitchMainLights();
    c.frames(3);
    EXPECT_EQ(c.head->LightIsOn(), !sky.headlightsOn);
}

// Either sign of darkness is enough: Dusk has a weak sun (0.3) without the night flag, NightFlag a
// strong one (0.9) with it. The names become part of the test names, so they must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lamps, DarkScenes,
                         ::testing::Values(Sky{"Noon", 0.95f, false, false},
                                           Sky{"Dusk", 0.3f, false, true},
                                           Sky{"NightFlag", 0.9f, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain test that shares the suite name; the parameterised ones are listed under the Lamps
// prefix, so the two do not clash.
TEST(DarkScenes, NoEnvironmentMeansDaylight) {
    LitCar c;
    c.frames(2);
    EXPECT_FALSE(c.lighting->MainLightsIsOn());
}

}  // namespace
