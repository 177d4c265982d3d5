/*
 * Turns names authored in a scene into component operations when the call is made, not when the
 * scene loads. ButtonCall and PlayerTriggerCall each keep a list of MethodCall entries and run it
 * in order, on a click or when the player's car enters a volume. Call logs its own failures, so
 * both ignore its result and a failed entry does not stop the ones after it.
 */
#include "game/flow/method_call.h"

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui_button.h"
#include "game/flow/level_flow.h"

#include <typeinfo>

void MethodCall::reflect(engine::Reflector& r) {
    r("Target", Target)("Component", Component)("Method", Method);
}

bool MethodCall::Call(std::string_view caller) const {
    engine::GameObject* target = Target.get();
    const engine::ComponentRegistry& registry = engine::ComponentRegistry::instance();
    if (target)
        for (const auto& c : target->components()) {
            if (c->destroyed() || registry.typeName(*c) != Component) continue;
            // A component of the right name without the operation is passed over, so a later one
            // of that name can still take the call.
            if (const auto* method = registry.findMethod(typeid(*c), Method)) {
                (*method)(*c);
                return true;
            }
        }
    engine::Log::error("[{0}] No {1}.{2} to call on {3}", caller, Component, Method,
                       target ? target->name() : std::string("a missing object"));
    return false;
}

void ButtonCall::reflect(engine::Reflector& r) {
    r("Calls", Calls);
}

void ButtonCall::onCreated() {
    auto* button = gameObject().getComponent<engine::UIButton>();
    if (!button) {
        engine::Log::error("[ButtonCall] {0} has no button", gameObject().name());
        return;
    }
    // The handler captures this, so onRemoved has to unsubscribe it.
    click_ = button->onClick.subscribe([this] {
        for (const MethodCall& call : Calls) call.Call(gameObject().name());
    });
}

void ButtonCall::onRemoved() {
    if (auto* button = gameObject().getComponent<engine::UIButton>())
        button->onClick.unsubscribe(click_);
}

void PlayerTriggerCall::reflect(engine::Reflector& r) {
    r("Calls", Calls)("Once", Once);
}

void PlayerTriggerCall::onVolumeEntered(engine::Collider& other) {
    if ((Once && fired_) || !LevelFlow::IsPlayer(other.gameObject())) return;
    // Set before the calls, so with Once a further entry while they run does nothing.
    fired_ = true;
    for (const MethodCall& call : Calls) call.Call(gameObject().name());
}
