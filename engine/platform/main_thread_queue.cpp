/*
 * Collects posted calls under a lock, then swaps them out and runs them unlocked, so a running
 * call can post without deadlock.
 */
#include "engine/platform/main_thread_queue.h"

namespace engine {

void MainThreadQueue::post(std::function<void()> call) {
    // Calling an empty function in drain would throw.
    if (!call) return;
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(call));
}

size_t MainThreadQueue::drain() {
    {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) return 0;
        running_.swap(posted_);
    }
    const size_t n = running_.size();
    for (auto& call : running_) call();
    running_.clear();
    return n;
}

size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return posted_.size();
}

}  // namespace engine
