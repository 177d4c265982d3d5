#pragma once
// The process-wide prefs the game calls. The app installs the file-backed
// store from the data dir; until then (and in tests that install nothing) an
// in-memory store answers, so no caller ever needs to check for one.

#include <string_view>

namespace engine {

class PrefsStore;

class Prefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);

    // The installed store, or the built-in in-memory one.
    static PrefsStore& store();
    // Does not take ownership; the store uninstalls itself when destroyed.
    // nullptr goes back to the built-in in-memory store.
    static void setStore(PrefsStore* store);
    // The installed store, or nullptr when the built-in one is in use.
    static PrefsStore* installed();

    // For the end of every frame, quit and suspend.
    static bool flushIfDirty();
};

}  // namespace engine
