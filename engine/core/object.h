#pragma once
// Base of everything a Ref can point at: scene objects, components and
// loaded assets. Each object holds a slot in a process-wide table of
// generations; destroying the object bumps its slot's generation, so every
// Ref to it reads as absent from then on, however long the Ref outlives it.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

namespace detail {
struct HandleTable {
    std::vector<uint32_t> generations;
    std::vector<uint32_t> freeSlots;
};
// Constant-initialised, so it exists before any static object is built.
inline HandleTable handles;
inline HandleTable& handleTable() {
    return handles;
}
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t handleSlot() const { return slot_; }
    uint32_t handleGeneration() const { return generation_; }

    static bool alive(uint32_t slot, uint32_t generation) {
        const auto& g = detail::handleTable().generations;
        return slot < g.size() && g[slot] == generation;
    }

private:
    uint32_t slot_;
    uint32_t generation_;
};

/// A weak handle: reads as absent once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        reset(other.get());
    }

    void reset(T* target = nullptr) {
        ptr_ = target;
        if (target) {
            const Object* o = target;
            slot_ = o->handleSlot();
            generation_ = o->handleGeneration();
        }
    }

    T* get() const { return ptr_ && Object::alive(slot_, generation_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    /// The target's address even if it was destroyed; only for identity comparisons.
    const void* rawAddress() const { return ptr_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

/// Casts a Ref down the class tree; absent when the target is not a U.
template <class U, class T>
Ref<U> refCast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

/// True when the object exists, the engine's "not null" for plain pointers and Refs.
template <class T>
bool exists(const Ref<T>& r) {
    return static_cast<bool>(r);
}

}  // namespace engine
