#include "engine/core/object.h"

#include <exception>

namespace engine {

namespace detail {

uint32_t HandleTable::acquire(uint32_t& generation) {
    std::lock_guard lock(mutex_);
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = next_++;
        const uint32_t c = slot >> kChunkBits;
        if (c >= kMaxChunks) std::terminate();  // no way to go on without handles
        if (!chunks_[c].load(std::memory_order_relaxed)) {
            auto* chunk = new std::atomic<uint32_t>[kChunkSize];
            for (uint32_t i = 0; i < kChunkSize; ++i) chunk[i].store(1, std::memory_order_relaxed);
            // Never freed: Refs may read a chunk until the process ends.
            chunks_[c].store(chunk, std::memory_order_release);
        }
    }
    generation =
        chunks_[slot >> kChunkBits].load(std::memory_order_relaxed)[slot & (kChunkSize - 1)].load(
            std::memory_order_relaxed);
    return slot;
}

void HandleTable::release(uint32_t slot) {
    std::lock_guard lock(mutex_);
    std::atomic<uint32_t>& g =
        chunks_[slot >> kChunkBits].load(std::memory_order_relaxed)[slot & (kChunkSize - 1)];
    // Generation 0 is never handed out, so a default Ref never matches a slot.
    const uint32_t next = g.load(std::memory_order_relaxed) + 1;
    g.store(next == 0 ? 1 : next, std::memory_order_release);
    freeSlots_.push_back(slot);
}

}  // namespace detail

Object::Object() {
    slot_ = detail::handleTable().acquire(generation_);
}

Object::~Object() {
    detail::handleTable().release(slot_);
}

}  // namespace engine
