#pragma once
// The running game: owns every scene object, drives the frame loop with its
// fixed physics steps, runs routines and scheduled calls, and switches
// scenes. One frame:
//
//   systems' beginFrame (input)
//   physics steps (0..8 per frame, 0.02 s of game time each):
//       onFirstFrame for components not yet started, onPhysicsStep,
//       routines waiting for the next step, systems' physicsStep
//   onFirstFrame, onFrame, routines (game time, real time, next frame),
//   scheduled calls, onFrameEnd, systems' render, routines waiting for the
//   end of the frame, deferred destruction, scene switch, systems' endFrame

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"
#include "engine/core/world_service.h"
#include "engine/core/world_system.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Objects.
    GameObject* createObject(std::string name = "GameObject", Transform* parent = nullptr);
    /// Deferred to the end of the frame; the subtree goes with it.
    void destroy(GameObject* object, float delay = 0.0f);
    void destroy(Component* component, float delay = 0.0f);
    /// Destroys at once; for loaders and tear-down, not for game code inside hooks.
    void destroyImmediate(GameObject* object);
    /// A deep copy of the object and its subtree in this world, references
    /// inside the copy pointing into the copy.
    GameObject* instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    template <class T>
    T* instantiate(const T& component, Transform* parent = nullptr) {
        GameObject* copy = instantiate(component.gameObject(), parent);
        return copy ? copy->template getComponent<T>() : nullptr;
    }

    /// Live objects in creation order, inactive and pending destruction included.
    const std::vector<GameObject*>& objects() const { return order_; }
    /// An active object by name, or by a path of names from a root ("A/B/C").
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (GameObject* o : order_)
            if (!o->destroyed() && (includeInactive || o->activeInHierarchy()))
                for (auto& c : o->components())
                    if (auto* t = dynamic_cast<T*>(c.get());
                        t && !c->destroyed() && (includeInactive || c->enabled()))
                        return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* o : order_)
            if (!o->destroyed() && (includeInactive || o->activeInHierarchy()))
                for (auto& c : o->components())
                    if (auto* t = dynamic_cast<T*>(c.get());
                        t && !c->destroyed() && (includeInactive || c->enabled()))
                        out.push_back(t);
        return out;
    }

    // Time.
    const Time& time() const { return time_; }
    void setTimeScale(float scale);
    /// Runs one frame of `realDeltaTime` seconds (the headless runner passes a fixed value).
    void frame(float realDeltaTime);
    void runFrames(int count, float realDeltaTime = 1.0f / 60.0f);

    // Routines and scheduled calls.
    Scheduler& scheduler() { return scheduler_; }
    void invoke(Component& target, std::string_view method, float delay, float rate, bool repeat);
    void cancelInvoke(const Component& target, std::string_view method);  ///< empty: all
    bool isInvoking(const Component& target, std::string_view method) const;

    // Subsystems.
    template <class T>
    T* system() const {
        auto it = systems_.find(typeid(T));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T, class... Args>
    T& addSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        systems_[typeid(T)] = std::move(s);
        systemOrder_.push_back(&ref);
        return ref;
    }

    SceneManager& scenes() { return scenes_; }

    // Per-world services: the state behind the kit's access points.
    /// The world's T, made (value-initialised) on first use.
    template <class T>
    T& service() {
        const std::size_t id = detail::serviceId<T>();
        if (id >= services_.size()) services_.resize(id + 1);
        auto& slot = services_[id];
        if (!slot) slot = std::make_unique<detail::ServiceHolder<T>>();
        return static_cast<detail::ServiceHolder<T>&>(*slot).value;
    }
    /// The world's T when it was made, else null.
    template <class T>
    T* findService() const {
        const std::size_t id = detail::serviceId<T>();
        if (id >= services_.size() || !services_[id]) return nullptr;
        return &static_cast<detail::ServiceHolder<T>&>(*services_[id]).value;
    }

    /// The world access points without a world argument resolve to: the one
    /// whose frame, load or hooks run on this thread, else the newest live
    /// world made on this thread; null when there is none.
    static World* current();
    /// Worlds alive on this thread, oldest first.
    static const std::vector<World*>& liveOnThisThread();
    /// Makes a world current on this thread for the scope's lifetime.
    class Scope {
    public:
        explicit Scope(World& world);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        World* previous_;
    };

    /// Hooks of components added while a batch is open (loading a file)
    /// wait until the batch closes, so every field is set first.
    void beginBatch() { ++batchDepth_; }
    void endBatch();

    // Engine bookkeeping, called by GameObject and Component.
    void registerObject(GameObject& o);
    void componentAttached(Component& c);
    void objectActivated(GameObject& o);
    void objectDeactivated(GameObject& o);
    void componentEnabled(Component& c);
    /// `now` takes `old`'s place (a UI rect for a plain transform) in every
    /// list that waits on it; `old` is about to be freed.
    void componentReplaced(const Component& old, Component& now);
    /// Counts changes that may switch a component on or off (activation,
    /// enabling, destruction), so systems re-check their lists only after one.
    uint64_t livenessChanges() const { return livenessChanges_; }
    void noteLivenessChange() { ++livenessChanges_; }
    /// Counts moves of watched transforms (Transform::watch), so a reader
    /// of many still objects looks at them only after one moved.
    uint64_t watchedMoves() const { return watchedMoves_; }
    void noteWatchedMove() { ++watchedMoves_; }
    /// Counts layer changes of this world's objects.
    uint64_t layerChanges() const { return layerChanges_; }
    void noteLayerChange() { ++layerChanges_; }
    void switchScene();  ///< by the scene manager, at the end of a frame
    void destroyAllExceptSurvivors();

private:
    struct Invocation {
        Ref<Component> target;
        const Component* owner;
        std::string method;
        double due;
        float rate;
        bool repeat;
    };
    struct DelayedDestroy {
        Ref<Object> target;
        double due;
    };

    /// A hook list's components that could run when it was last looked at,
    /// with their places in the list; good until anything changes.
    struct RunList {
        struct Entry {
            Component* component;
            size_t index;
        };
        std::vector<Entry> entries;
        uint64_t liveness = ~uint64_t{0};  ///< livenessChanges_ when built
        uint64_t lists = ~uint64_t{0};     ///< hookListChanges_ when built
    };

    template <class F>
    void forEachSystem(F&& f);
    void startPending();
    void dispatch(std::vector<Component*>& list, RunList& run, void (Component::*hook)());
    void dispatchFrom(std::vector<Component*>& list, size_t from, size_t end,
                      void (Component::*hook)());
    void buildRunList(const std::vector<Component*>& list, RunList& run) const;
    void runInvokes();
    void runDelayedDestroys();
    void flushDestroyed();
    void markDestroyed(GameObject& o);
    void callCreated(Component& c);

    Time time_;
    double accumulator_ = 0;
    Scheduler scheduler_;
    SceneManager scenes_;

    std::vector<std::unique_ptr<GameObject>> owned_;
    std::vector<GameObject*> order_;
    uint64_t nextOrder_ = 1;

    std::vector<Component*> frameList_, physicsList_, frameEndList_, startList_;
    RunList frameRun_, physicsRun_, frameEndRun_;
    /// Counts changes to the hook lists and components starting, which
    /// livenessChanges_ does not see.
    uint64_t hookListChanges_ = 0;
    std::vector<Component*> startScratch_;
    std::vector<Component*> createdQueue_;
    std::vector<Invocation> invokes_;
    std::vector<DelayedDestroy> delayedDestroys_;
    bool anyDestroyed_ = false;
    uint64_t livenessChanges_ = 0;
    uint64_t watchedMoves_ = 0;
    uint64_t layerChanges_ = 0;
    int batchDepth_ = 0;

    std::unordered_map<std::type_index, std::unique_ptr<WorldSystem>> systems_;
    std::vector<WorldSystem*> systemOrder_;
    std::vector<std::unique_ptr<detail::ServiceHolderBase>> services_;
};

}  // namespace engine
