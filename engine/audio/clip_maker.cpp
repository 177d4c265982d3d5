/*
 * Makes queued clips' samples on one worker thread, with the queue and both flags guarded by one
 * mutex. request wakes the worker, which lets go of the lock only while it waits or makes a clip;
 * waitIdle sleeps until the queue is empty and no clip is in hand.
 */
#include "engine/audio/clip_maker.h"

#include "engine/audio/audio_clip.h"

namespace engine {

ClipMaker::~ClipMaker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    // Joined outside the lock, because the worker has to take it to see stopping_ and leave.
    if (worker_.joinable()) worker_.join();
}

void ClipMaker::request(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip || clip->samplesMade()) return;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back(clip);
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void ClipMaker::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void ClipMaker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        std::shared_ptr<const AudioClip> clip = queue_.front().lock();
        queue_.pop_front();
        // Set under the same lock as the pop, so waitIdle cannot find an empty queue while the
        // popped clip is still being made.
        busy_ = true;
        lock.unlock();
        // The clip makes itself once, whoever asks first; a play on the main
        // thread meanwhile waits for this rather than making it again.
        if (clip) clip->samples();
        clip.reset();
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

}  // namespace engine
