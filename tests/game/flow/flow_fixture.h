#pragma once
// A headless world with the game's scene list (menu, levels 1 to 10) whose
// scenes build an empty marker object each, a fresh in-memory progress
// store, and helpers to run game seconds and to make panels and a
// Player-tagged collider.

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_components.h"
#include "engine/ui/ui_components.h"
#include "game/ads/google_admob_controller.h"
#include "game/flow/flow_components.h"
#include "game/flow/progress_store.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace flowtest {

using namespace engine;

inline constexpr float kDt = 1.0f / 60.0f;

class FlowWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        Prefs::setStore(&prefs);
        registerPhysicsComponents();
        registerUiComponents();
        registerFlowComponents();
        GoogleAdMobController::adcounter(w) = 0;
        std::vector<std::string> names{"Menu"};
        for (int i = 1; i <= 10; ++i) names.push_back("Level" + std::to_string(i));
        w.scenes().setBuildList(names);
        w.scenes().setBuilder([](World& world, const std::string& name, std::string&) {
            world.createObject("Scene_" + name);
            return true;
        });
        w.scenes().setProbe(
            [this](int, const std::string& name) { return missing.count(name) == 0; });
    }
    void TearDown() override { Prefs::setStore(nullptr); }

    void startIn(int scene) { ASSERT_TRUE(w.scenes().loadNow(scene)); }
    void run(double seconds) {
        const int n = static_cast<int>(seconds / kDt + 0.5);
        for (int i = 0; i < n; ++i) w.frame(kDt);
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) w.frame(kDt);
    }
    Ref<GameObject> panel(const char* name, bool active = false) {
        GameObject* o = w.createObject(name);
        o->setActive(active);
        return Ref<GameObject>(o);
    }
    /// A car's body collider: the tag sits on the car, the collider on a child.
    Collider* carCollider(const char* name, bool player) {
        GameObject* car = w.createObject(name);
        if (player) car->setTag("Player");
        GameObject* body = w.createObject("Body", &car->transform());
        return body->addComponent<BoxCollider>();
    }
    int pref(const std::string& key) { return Prefs::GetInt(key); }

    PrefsStore prefs;  // in memory, fresh for each test
    World w;
    std::set<std::string> missing;  ///< scenes without content
};

}  // namespace flowtest
