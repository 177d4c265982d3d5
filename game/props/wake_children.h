#pragma once
// Holds vehicles that are no player's car (traffic, a patrol car) out of the
// level's start: the game controller takes the first cars it finds in the
// scene as the player's to choose from and switches the others off, so they
// stand inactive under this object and are switched on at its first frame
// tick, once every start-up hook has run.

#include "engine/core/component.h"

class WakeChildren : public engine::Component {
public:
    void onFrame() override;
    void reflect(engine::Reflector&) override {}

private:
    bool woken_ = false;
};
