#pragma once
// A prop the player's car knocks away: on the car's touch its body is
// thrown back and up, the same whatever it weighs.

#include "engine/core/component.h"

class Collide_with_Player : public engine::Component {
public:
    static constexpr float kBackSpeed = 4.0f;  ///< m/s against its own forward
    static constexpr float kUpSpeed = 2.0f;    ///< m/s along its own up

    void onContactBegan(const engine::Collision& collision) override;
};

/// A marker for props that scenes pick out; it does nothing.
class Collider_Script : public engine::Component {};
