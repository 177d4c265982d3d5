#pragma once
// A component of which one instance per scene is registered, in the world it
// lives in. A second one created while the first still exists removes
// itself; a destroyed first instance counts as absent, so the first instance
// of a newly loaded scene registers itself although the old one was never
// cleared. Instance() answers for the current world (World::current()).

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace Torvek {

template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance() {
        engine::World* w = engine::World::current();
        return w ? Instance(*w) : nullptr;
    }
    static T* Instance(engine::World& world) { return world.service<Slot>().instance.get(); }

    void reflect(engine::Reflector& r) override { r("dontDestroyOnLoad", dontDestroyOnLoad_); }

    // Derived classes put their creation logic in AwakeSingleton instead.
    void onCreated() final {
        engine::World* w = world();
        if (!w) return;
        engine::Ref<T>& instance = w->service<Slot>().instance;
        if (instance) {
            w->destroy(gameObject().template getComponent<T>());
            return;
        }
        instance.reset(static_cast<T*>(this));
        if (dontDestroyOnLoad_) gameObject().setSurvivesSceneLoad(true);
        AwakeSingleton();
    }

protected:
    virtual void AwakeSingleton() {}

private:
    // The world's registered instance; a type of its own for each T.
    struct Slot {
        engine::Ref<T> instance;
    };
    bool dontDestroyOnLoad_ = false;
};

}  // namespace Torvek
