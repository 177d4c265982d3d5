// Snow and ice under a real car template: how far a car stops from 50 km/h
// on each, against asphalt, and that they are authored as the slippery
// surfaces they are.

#include "engine/core/resources.h"
#include "engine/physics/physics_components.h"
#include "kit/core/settings.h"
#include "kit/vehicle/ground_detection.h"
#include "kit/vehicle/object_ground_entity.h"
#include "kit/vehicle/vehicle_components.h"
#include "vehicle_fixture.h"

#include "kit/setup/kit_components.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace vehicle_test {
namespace {

constexpr float kFiftyKmh = 50 / 3.6f;

void useShippedContent() {
    Torvek::registerKitComponents();
    Log::setStderr(false);
    Resources::setContentRoot(VANDREL_CONTENT_DIR);
}

/// A copy: a template loaded later may take the place of this one.
std::optional<GroundConfig> surfaceOf(const std::string& name) {
    useShippedContent();
    std::string why;
    GameObject* t = Resources::loadTemplate("ground/" + name, why);
    EXPECT_NE(t, nullptr) << why;
    auto* e = t ? t->getComponent<ObjectGroundEntity>() : nullptr;
    if (!e) return std::nullopt;
    return e->GroundConfig;
}

/// Metres the hatchback needs to stop from 50 km/h with the brake pedal
/// floored, on a flat ground of the named surface (empty: asphalt, the
/// scene's default).
float brakingDistance(const std::string& surface) {
    useShippedContent();
    engine::Random::global().setSeed(7);
    World world;
    PhysicsWorld::of(world);
    std::string why;
    GameObject* gd = Resources::loadTemplate("ground/GroundDetection", why);
    EXPECT_NE(gd, nullptr) << why;
    if (gd) world.instantiate(*gd, Vec3(0, 0, 0), rot::identity);
    GameObject* ground = physics_test::addGround(world, 1500);
    if (!surface.empty()) {
        const std::optional<GroundConfig> config = surfaceOf(surface);
        if (!config) return 0;
        ground->addComponent<ObjectGroundEntity>()->GroundConfig = *config;
    }
    GameObject* proto = Resources::loadTemplate("cars/Hatchback", why);
    EXPECT_NE(proto, nullptr) << why;
    if (!proto) return 0;
    auto* car =
        world.instantiate(*proto, Vec3(0, 1, -1400), rot::identity)->getComponent<CarController>();
    ScriptedCarControl control;
    car->SetCarControl(&control);
    physics_test::step(world, 50);
    // Gently up to speed, so even ice lets the tyres bite.
    for (int i = 0; i < 120 * 50 && car->CurrentSpeed() < kFiftyKmh; ++i) {
        control.AccelerationValue = surface == "Ice" ? 0.25f : 1.0f;
        physics_test::step(world, 1);
    }
    EXPECT_GE(car->CurrentSpeed(), kFiftyKmh) << surface;
    control.AccelerationValue = 0;
    control.BrakeReverseValue = 1;
    const Vec3 from = car->transform().position();
    for (int i = 0; i < 60 * 50 && car->CurrentSpeed() > 0.3f; ++i) physics_test::step(world, 1);
    EXPECT_LE(car->CurrentSpeed(), 0.3f) << surface << ": still sliding after a minute";
    return vec::distance(car->transform().position(), from);
}

TEST(WinterSurfaces, IceStopsSeveralTimesLongerThanAsphaltAndSnowInBetween) {
    const float asphalt = brakingDistance("");
    const float snow = brakingDistance("Snow");
    const float ice = brakingDistance("Ice");
    std::printf("braking from 50 km/h: asphalt %.1f m, snow %.1f m, ice %.1f m\n", asphalt, snow,
                ice);
    ASSERT_GT(asphalt, 5.0f);
    ASSERT_LT(asphalt, 20.0f);
    EXPECT_GT(ice, 4 * asphalt) << "asphalt " << asphalt << " m, ice " << ice << " m";
    EXPECT_GT(snow, 1.5f * asphalt) << "asphalt " << asphalt << " m, snow " << snow << " m";
    EXPECT_LT(snow, 0.6f * ice) << "snow " << snow << " m, ice " << ice << " m";
}

TEST(WinterSurfaces, GripAndDragAsAuthored) {
    const std::optional<GroundConfig> snow = surfaceOf("Snow");
    const std::optional<GroundConfig> ice = surfaceOf("Ice");
    ASSERT_TRUE(snow && ice);
    // Asphalt's stiffness is 1: snow keeps 0.4–0.5 of it, ice 0.1–0.2.
    EXPECT_GE(snow->WheelStiffness, 0.4f);
    EXPECT_LE(snow->WheelStiffness, 0.5f);
    EXPECT_GE(ice->WheelStiffness, 0.1f);
    EXPECT_LE(ice->WheelStiffness, 0.2f);
    EXPECT_GT(snow->RollingResistanceScale, 1.0f);  // loose snow drags at the tyres
    EXPECT_LT(ice->RollingResistanceScale, snow->RollingResistanceScale);
}

}  // namespace
}  // namespace vehicle_test
