#pragma once
// Base of everything a Ref can point at: scene objects, components and
// loaded assets. Each object holds a slot in a process-wide, thread-safe
// table of generations; destroying the object bumps its slot's generation, so every
// Ref to it reads as absent from then on, however long the Ref outlives it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

namespace detail {
// The generations live in fixed chunks that never move once made, so a Ref
// read on one thread stays valid while another thread (another world's
// race) makes or destroys objects. Making and freeing slots takes a lock;
// reading a slot takes none.
class HandleTable {
public:
    static constexpr uint32_t kChunkBits = 12;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr uint32_t kMaxChunks = 1u << 14;  // 67 million live objects

    bool alive(uint32_t slot, uint32_t generation) const {
        const uint32_t c = slot >> kChunkBits;
        if (c >= kMaxChunks) return false;
        const std::atomic<uint32_t>* chunk = chunks_[c].load(std::memory_order_acquire);
        return chunk &&
               chunk[slot & (kChunkSize - 1)].load(std::memory_order_acquire) == generation;
    }
    /// The same for a slot that acquire handed out: its chunk exists and
    /// stays, so neither the bound nor the chunk need checking.
    bool aliveAcquired(uint32_t slot, uint32_t generation) const {
        const std::atomic<uint32_t>* chunk =
            chunks_[slot >> kChunkBits].load(std::memory_order_acquire);
        return chunk[slot & (kChunkSize - 1)].load(std::memory_order_acquire) == generation;
    }
    /// A free slot and its current generation.
    uint32_t acquire(uint32_t& generation);
    /// The slot's objects read as absent from now on; the slot is reused.
    void release(uint32_t slot);

private:
    std::atomic<std::atomic<uint32_t>*> chunks_[kMaxChunks] = {};
    std::mutex mutex_;
    uint32_t next_ = 0;
    std::vector<uint32_t> freeSlots_;
};
// Constant-initialised, so it exists before any static object is built.
inline constinit HandleTable handles;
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
        return detail::handleTable().alive(slot, generation);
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

    /// Asked many times a step: a set target's slot was handed out by the
    /// table, so the short check holds.
    T* get() const {
        T* target = ptr_;
        return target && detail::handleTable().aliveAcquired(slot_, generation_) ? target : nullptr;
    }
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
