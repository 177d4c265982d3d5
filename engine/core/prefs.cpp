#include "engine/core/prefs.h"

#include "engine/core/prefs_store.h"
#include "engine/core/world.h"

#include <memory>

namespace engine {
namespace {

struct PrefsSlot {
    PrefsStore* installed = nullptr;
    std::unique_ptr<PrefsStore> builtIn;

    PrefsStore& get() {
        if (installed) return *installed;
        if (!builtIn) builtIn = std::make_unique<PrefsStore>();
        return *builtIn;
    }
};

// For calls made on this thread outside any world (set-up before the world
// exists, tests of the store alone).
thread_local PrefsSlot t_outside;

PrefsSlot& slot() {
    World* w = World::current();
    return w ? w->service<PrefsSlot>() : t_outside;
}

}  // namespace

int Prefs::GetInt(std::string_view key, int defaultValue) {
    return store().GetInt(key, defaultValue);
}

void Prefs::SetInt(std::string_view key, int value) {
    store().SetInt(key, value);
}

bool Prefs::HasKey(std::string_view key) {
    return store().HasKey(key);
}

PrefsStore& Prefs::store() {
    return slot().get();
}

PrefsStore& Prefs::store(World& world) {
    return world.service<PrefsSlot>().get();
}

void Prefs::setStore(PrefsStore* store) {
    slot().installed = store;
}

void Prefs::setStore(World& world, PrefsStore* store) {
    world.service<PrefsSlot>().installed = store;
}

PrefsStore* Prefs::installed() {
    return slot().installed;
}

PrefsStore* Prefs::installed(World& world) {
    return world.service<PrefsSlot>().installed;
}

bool Prefs::flushIfDirty() {
    return store().flushIfDirty();
}

void Prefs::worldCreated(World& world) {
    // Called before the new world becomes current: it shares the store of the
    // world (or set-up code) that was current, as the next start of the game
    // reads the same file.
    if (PrefsStore* shared = slot().installed) world.service<PrefsSlot>().installed = shared;
}

void Prefs::forget(const PrefsStore* store) {
    if (t_outside.installed == store) t_outside.installed = nullptr;
    for (World* w : World::liveOnThisThread())
        if (auto* s = w->findService<PrefsSlot>(); s && s->installed == store)
            s->installed = nullptr;
}

}  // namespace engine
