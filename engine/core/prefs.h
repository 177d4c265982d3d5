#pragma once
// The prefs the game calls. Each world has its own: the store installed in
// it (the app installs the file-backed one from the data dir) or, until then
// and in tests that install nothing, an in-memory store, so no caller ever
// needs to check for one. The calls without a world go to the current world
// (World::current()); outside any world they go to this thread's own store.
// A new world shares the store installed where it was made.

#include <string_view>

namespace engine {

class PrefsStore;
class World;

class Prefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);

    // The installed store, or the built-in in-memory one.
    static PrefsStore& store();
    static PrefsStore& store(World& world);
    // Does not take ownership; the store uninstalls itself when destroyed.
    // nullptr goes back to the built-in in-memory store.
    static void setStore(PrefsStore* store);
    static void setStore(World& world, PrefsStore* store);
    // The installed store, or nullptr when the built-in one is in use.
    static PrefsStore* installed();
    static PrefsStore* installed(World& world);

    // For the end of every frame, quit and suspend.
    static bool flushIfDirty();

    /// A new world shares the store installed in the current world (or outside any).
    static void worldCreated(World& world);
    /// Called by a store being destroyed: nothing may go on pointing at it.
    static void forget(const PrefsStore* store);
};

}  // namespace engine
