/*
 * Builds the world for a driving scenario: it registers the kit's components, seeds the shared
 * random generator, loads the test circuit and looks up its two routes. A test then spawns cars
 * into that world, gives each control its route or target, and only after that advances time with
 * step().
 */
#pragma once
// Loads the test circuit with the real cars, for the driving scenarios.

#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "kit/ai/ai_path.h"
#include "kit/setup/kit_components.h"
#include "kit/vehicle/car_controller.h"

#include <gtest/gtest.h>

#include <string>

namespace aitest {

inline void registerOnce() {
    Torvek::registerKitComponents();
}

class CircuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setStderr(false);
        registerOnce();
        engine::Resources::setContentRoot(VANDREL_CONTENT_DIR);
        engine::Random::global().setSeed(7);
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so scenarios can rely on a
        // loaded world and on both routes.
        ASSERT_TRUE(engine::content::loadScene(
            world, std::string(VANDREL_CONTENT_DIR) + "/scenes/TestCircuit.scene.json", error))
            << error;
        circuit = world.find("Circuit")->getComponent<Torvek::AIPath>();
        sprint = world.find("Sprint")->getComponent<Torvek::AIPath>();
        ASSERT_NE(circuit, nullptr);
        ASSERT_NE(sprint, nullptr);
    }

    /// A car from a template at a place, with a control of type T added.
    template <class T>
    T* spawn(const std::string& templateName, const engine::Vec3& position, float heading,
             const std::string& configAsset) {
        std::string why;
        engine::GameObject* root = engine::Resources::loadTemplate(templateName, why);
        EXPECT_NE(root, nullptr) << why;
        // A missing template yields null, which callers may check. A missing config only records a
        // failure, and the control is still returned.
        if (!root) return nullptr;
        engine::GameObject* car =
            world.instantiate(*root, position, engine::rot::euler(0, heading, 0));
        T* ai = car->addComponent<T>();
        ai->AIConfigAsset.reset(
            engine::Resources::load<Torvek::GameBalance::BaseAIConfigAsset>(configAsset));
        EXPECT_TRUE(ai->AIConfigAsset) << configAsset;
        return ai;
    }

    // Time moves only here, in fixed steps, so scenarios can turn a step count into seconds.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world.frame(engine::Time::kFixedDeltaTime);
    }

    engine::World world;
    // Both routes belong to objects in the world, and are valid only as long as it is.
    Torvek::AIPath* circuit = nullptr;
    Torvek::AIPath* sprint = nullptr;
};

}  // namespace aitest
