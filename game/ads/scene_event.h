#pragma once
// A listener list authored in a scene: each entry names an object and a
// method registered for one of its components. Raising the event calls them
// in order; an entry whose object is gone, or that names no such method, is
// skipped (and logged once per raise).

#include "engine/core/object.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
class Reflector;
}  // namespace engine

struct SceneCall {
    engine::Ref<engine::GameObject> target;  ///< the object whose component is called
    std::string method;                      ///< a method registered by name

    /// False when the object is gone or none of its components has the method.
    bool call() const;
    void reflect(engine::Reflector& r);
};

struct SceneEvent {
    std::vector<SceneCall> calls;

    void invoke() const;
    bool empty() const { return calls.empty(); }
};

/// Scenes write a scene event as the plain list of its calls.
void reflectSceneEvent(engine::Reflector& r, const char* name, SceneEvent& event);
