/*
 * Calls the listeners a scene lists for an event, finding each method by name at the moment of the
 * call. An entry that cannot be called is logged and the ones after it still run.
 */
#include "game/ads/scene_event.h"

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"

#include <typeinfo>

bool SceneCall::call() const {
    engine::GameObject* o = target.get();
    if (!o || o->destroyed()) return false;
    const auto& registry = engine::ComponentRegistry::instance();
    for (engine::Component* c : o->getComponents<engine::Component>()) {
        // Looked up by the component's actual class, not by the Component base. The first
        // component that has the method gets the call and the loop ends there, so two components
        // sharing a method name never both run.
        if (const auto* m = registry.findMethod(typeid(*c), method)) {
            (*m)(*c);
            return true;
        }
    }
    return false;
}

void SceneCall::reflect(engine::Reflector& r) {
    r("target", target);
    r("method", method);
}

void SceneEvent::invoke() const {
    for (const SceneCall& c : calls)
        if (!c.call())
            engine::Log::error("[SceneEvent] No method {0} on {1}", c.method,
                               c.target ? c.target->name() : std::string("a missing object"));
}

void reflectSceneEvent(engine::Reflector& r, const char* name, SceneEvent& event) {
    r(name, event.calls);
}
