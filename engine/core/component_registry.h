#pragma once
// Component classes by name, for content files, and their methods that can
// be scheduled by name. Each module registers its classes once at start-up.

#include "engine/core/component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::unique_ptr<Component> (*)();
    using Method = std::function<void(Component&)>;

    struct TypeInfo {
        std::string name;
        std::type_index type{typeid(void)};
        std::type_index base{typeid(void)};  ///< where method lookup continues
        Factory create = nullptr;
        uint32_t hookMask = 0;
        std::vector<std::pair<std::string, Method>> methods;
    };

    static ComponentRegistry& instance();

    /// Registers T under `name`; Base is searched for scheduled methods T lacks.
    template <class T, class Base = Component>
    TypeInfo& add(std::string name) {
        TypeInfo& info = entry(typeid(T));
        info.name = std::move(name);
        info.base = typeid(Base);
        info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        info.hookMask = hookMaskOf<T>();
        byName_[info.name] = &info;
        return info;
    }

    /// A method that invoke("Name", delay) can call.
    template <class T>
    void addMethod(std::string name, void (T::*method)()) {
        entry(typeid(T)).methods.emplace_back(
            std::move(name), [method](Component& c) { (static_cast<T&>(c).*method)(); });
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(const std::type_info& type) const;
    const Method* findMethod(const std::type_info& type, std::string_view name) const;
    /// The registered name of the component's class, or its C++ name when unregistered.
    std::string typeName(const Component& c) const;

    /// Makes a component of a registered class, with its hook mask.
    std::unique_ptr<Component> create(const TypeInfo& info) const { return info.create(); }

private:
    TypeInfo& entry(const std::type_info& type);

    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType_;
    std::unordered_map<std::string, TypeInfo*> byName_;
};

}  // namespace engine
