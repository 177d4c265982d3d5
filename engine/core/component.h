#pragma once
// A component is a piece of behaviour attached to a scene object. The world
// calls it through the lifecycle hooks below; a component only overrides the
// hooks it needs, and the world only calls the hooks a class overrides.

#include "engine/core/object.h"
#include "engine/core/routine.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class GameObject;
class Transform;
class World;
class Reflector;
class Collider;
struct Collision;

/// Which hooks a component class overrides, found at compile time.
enum Hook : uint32_t {
    kHookFrame = 1u << 0,
    kHookPhysicsStep = 1u << 1,
    kHookFrameEnd = 1u << 2,
    kHookFirstFrame = 1u << 3,
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    /// The world the component lives in; null for components of templates.
    World* world() const { return world_; }
    /// s, the world's fixed physics step; the default step outside a world.
    float fixedDeltaTime() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    /// Enabled, on an active object, and not about to be destroyed.
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyPending_; }

    // Lifecycle hooks, in the order the world calls them.
    virtual void onCreated() {}
    virtual void onFirstFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onFrame() {}
    virtual void onFrameEnd() {}
    virtual void onRemoved() {}
    virtual void onVolumeEntered(Collider& /*other*/) {}
    virtual void onVolumeLeft(Collider& /*other*/) {}
    virtual void onContactBegan(const Collision& /*collision*/) {}
    virtual void onContactOngoing(const Collision& /*collision*/) {}

    /// Visits the authored fields; the same function loads, saves and clones.
    virtual void reflect(Reflector& /*r*/) {}

    /// True for components that move their object at run time (a rigid
    /// body): the renderer never merges such an object into the level's
    /// static geometry.
    virtual bool movesObject() const { return false; }

    // Routines belong to their component and end with it.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Methods scheduled by name (see ComponentRegistry::addMethod).
    void invoke(std::string_view method, float delay);
    void invokeRepeating(std::string_view method, float delay, float rate);
    void cancelInvoke();
    void cancelInvoke(std::string_view method);
    bool isInvoking(std::string_view method) const;

    // Engine bookkeeping; not for game code.
    uint32_t hookMask() const { return hookMask_; }
    uint64_t order() const { return order_; }
    bool createdCalled() const { return created_; }
    bool started() const { return started_; }

private:
    friend class GameObject;
    friend class World;

    GameObject* gameObject_ = nullptr;
    /// The object's, kept here as it is asked many times a step; set where
    /// the object's is (World::registerObject) and on attaching.
    World* world_ = nullptr;
    uint64_t order_ = 0;
    uint32_t hookMask_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool destroyPending_ = false;
    bool removedCalled_ = false;
};

/// The hooks a class overrides: a member inherited unchanged from Component
/// keeps Component's member-pointer type.
template <class T>
constexpr uint32_t hookMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::onFrame), decltype(&Component::onFrame)>)
        m |= kHookFrame;
    if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), decltype(&Component::onPhysicsStep)>)
        m |= kHookPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::onFrameEnd), decltype(&Component::onFrameEnd)>)
        m |= kHookFrameEnd;
    if constexpr (!std::is_same_v<decltype(&T::onFirstFrame), decltype(&Component::onFirstFrame)>)
        m |= kHookFirstFrame;
    return m;
}

}  // namespace engine
