#pragma once
// Makes deferred clips' samples on a worker thread. A sound device reads a
// clip's samples on the frame that first plays it; asked for early (when the
// audio is installed, or a source is given the clip), the clip is ready by
// then and that frame does not stall making it.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {

class AudioClip;

class ClipMaker {
public:
    ClipMaker() = default;
    /// Finishes the clip being made and drops the rest.
    ~ClipMaker();
    ClipMaker(const ClipMaker&) = delete;
    ClipMaker& operator=(const ClipMaker&) = delete;

    /// Queues a clip whose samples are not made yet; a made one is ignored.
    /// The queue holds no clip alive: one released before its turn is skipped.
    void request(const std::shared_ptr<const AudioClip>& clip);
    /// Returns once every queued clip is made or skipped.
    void waitIdle();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::weak_ptr<const AudioClip>> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;  ///< started by the first request
};

}  // namespace engine
