#pragma once
// Scene wiring: a control or a volume calls a public operation of a game
// component by name ("On_trigger_collision" / "Claim_car"). The operations
// are the ones registered for scheduled calls, so a scene can name only
// what the game offers.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

struct MethodCall {
    engine::Ref<engine::GameObject> Target;  ///< the object carrying the component
    std::string Component;                   ///< its registered class name
    std::string Method;                      ///< an operation without arguments

    /// Calls it; false (and a log line) when the target or the operation is missing.
    bool Call(std::string_view caller) const;
    void reflect(engine::Reflector& r);
};

/// On a button: each click performs the calls in order.
class ButtonCall : public engine::Component {
public:
    std::vector<MethodCall> Calls;

    void onCreated() override;
    void onRemoved() override;
    void reflect(engine::Reflector& r) override;

private:
    engine::Subscription click_;
};

/// On a trigger volume: the player's car entering it performs the calls once.
class PlayerTriggerCall : public engine::Component {
public:
    std::vector<MethodCall> Calls;
    bool Once = true;

    void onVolumeEntered(engine::Collider& other) override;
    void reflect(engine::Reflector& r) override;

private:
    bool fired_ = false;
};
