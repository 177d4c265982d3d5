#pragma once
// Calls that other threads hand to the frame loop. An advertising SDK (and
// any other platform service) reports on threads of its own; game code must
// only ever see those reports on the main thread, between frames. Posting
// takes a lock and may come from any thread; drain() runs on the main thread
// once per frame, in posting order.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    void post(std::function<void()> call);
    /// Runs what was posted before the call; posts made while draining wait
    /// for the next drain, so a handler that posts cannot loop forever.
    /// Returns the number of calls run.
    size_t drain();
    size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<void()>> running_;  ///< kept for its capacity
};

}  // namespace engine
