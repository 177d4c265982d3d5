#pragma once
// A component of which one instance per scene is registered. A second one
// created while the first still exists removes itself; a destroyed first
// instance counts as absent, so the first instance of a newly loaded scene
// registers itself although the old one was never cleared.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace Torvek {

template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance() { return _Instance.get(); }

    void reflect(engine::Reflector& r) override { r("dontDestroyOnLoad", dontDestroyOnLoad); }

    // Derived classes put their creation logic in AwakeSingleton instead.
    void onCreated() final {
        if (_Instance) {
            if (engine::World* w = world()) w->destroy(gameObject().template getComponent<T>());
            return;
        }
        _Instance.reset(static_cast<T*>(this));
        if (dontDestroyOnLoad) gameObject().setSurvivesSceneLoad(true);
        AwakeSingleton();
    }

protected:
    virtual void AwakeSingleton() {}

private:
    bool dontDestroyOnLoad = false;
    static inline engine::Ref<T> _Instance;
};

}  // namespace Torvek
