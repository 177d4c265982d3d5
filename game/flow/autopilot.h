#pragma once
// Lets the race AI drive the player's car along the level's route while the
// player's rig, camera and dashboard stay bound as for a person: the way a
// level is shown to be finishable. `--autopilot` puts it on an object that
// survives scene loads, so every level's player car (and a respawned one)
// gets its driver as soon as the game controller has chosen it.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Torvek {
class CarController;
}

class Autopilot : public engine::Component {
public:
    /// The car driven now, or null before a level has chosen one.
    Torvek::CarController* Driven() const { return driven_.get(); }

    void onFrame() override;

private:
    engine::Ref<Torvek::CarController> driven_;
};
