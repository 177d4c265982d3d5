#include "engine/core/prefs.h"

#include "engine/core/prefs_store.h"

namespace engine {
namespace {

// Plain pointer so it stays valid while other statics are torn down.
PrefsStore* g_installed = nullptr;

PrefsStore& builtIn() {
    static PrefsStore store;
    return store;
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
    return g_installed ? *g_installed : builtIn();
}

void Prefs::setStore(PrefsStore* store) {
    g_installed = store;
}

PrefsStore* Prefs::installed() {
    return g_installed;
}

bool Prefs::flushIfDirty() {
    return store().flushIfDirty();
}

}  // namespace engine
