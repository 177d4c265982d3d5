/*
 * Replaces the global operator new and delete. Both forms of new go through counted(), which
 * raises one shared atomic count; delete leaves it alone, so the total only grows and callers
 * subtract two readings.
 */
#include "support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> count{0};

void* counted(std::size_t size) {
    count.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, so one byte is requested.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

long long bench::allocations() {
    return count.load(std::memory_order_relaxed);
}

// The replaced global allocator: malloc and free underneath.
void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
