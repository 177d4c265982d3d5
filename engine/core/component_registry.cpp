/*
 * Keeps one record per component class, found by C++ type or by registered name. entry makes the
 * record on first request, so a class's methods may be added before or after its name; the find
 * functions return null on a miss.
 */
#include "engine/core/component_registry.h"

namespace engine {

ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry registry;
    return registry;
}

// Records sit behind unique_ptr so that their addresses survive a rehash; byName_ holds plain
// pointers to them.
ComponentRegistry::TypeInfo& ComponentRegistry::entry(const std::type_info& type) {
    auto& slot = byType_[std::type_index(type)];
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        slot->type = std::type_index(type);
    }
    return *slot;
}

const ComponentRegistry::TypeInfo* ComponentRegistry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentRegistry::TypeInfo* ComponentRegistry::find(const std::type_info& type) const {
    auto it = byType_.find(std::type_index(type));
    return it == byType_.end() ? nullptr : it->second.get();
}

// The nearest class wins. The limit of 16 classes also ends the walk should the base links form a
// ring.
const ComponentRegistry::Method* ComponentRegistry::findMethod(const std::type_info& type,
                                                               std::string_view name) const {
    std::type_index t(type);
    // Walk up the registered bases; stop at Component or an unregistered class.
    for (int depth = 0; depth < 16; ++depth) {
        auto it = byType_.find(t);
        if (it == byType_.end()) return nullptr;
        for (auto& [n, m] : it->second->methods)
            if (n == name) return &m;
        if (it->second->base == std::type_index(typeid(Component))) return nullptr;
        t = it->second->base;
    }
    return nullptr;
}

// The name is also empty for a class known through addMethod alone.
std::string ComponentRegistry::typeName(const Component& c) const {
    if (const TypeInfo* info = find(typeid(c)); info && !info->name.empty()) return info->name;
    return typeid(c).name();
}

}  // namespace engine
