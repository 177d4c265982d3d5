#pragma once
// A sink: whatever runs into it is removed, except the player's car.

#include "engine/core/component.h"

class Ai_destroy : public engine::Component {
public:
    void onContactBegan(const engine::Collision& collision) override;
};
