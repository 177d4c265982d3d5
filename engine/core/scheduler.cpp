/*
 * Runs coroutines in stretches, each from one wait to the next. start() stores a routine as a root
 * and runs its first stretch; a wait inside it reaches suspend() through the thread's current
 * scheduler and leaves a waiter. resume() later collects the due waiters of one kind and runs
 * their next stretch. The clock must be set before routines run, since timed waits count from it.
 */
#include "engine/core/scheduler.h"

#include "engine/core/log.h"

#include <algorithm>

namespace engine {
namespace {

struct Running {
    Scheduler* scheduler = nullptr;
};
thread_local Running current;

}  // namespace

// Returning normally lets the coroutine go on to its final suspend, so a routine awaiting this one
// resumes as if it had ended.
void Routine::promise_type::unhandled_exception() {
    // Nothing may escape a hook; the routine simply ends.
    Log::error("A routine stopped on an exception");
    finished = true;
}

void detail::suspendCurrent(std::coroutine_handle<> h, WaitKind kind, double seconds) {
    if (!current.scheduler) {
        Log::error("A routine waited outside of a world; it will not resume");
        return;
    }
    current.scheduler->suspend(h, kind, seconds);
}

Scheduler::Scheduler() {
    roots_.reserve(64);
    waiters_.reserve(64);
    ready_.reserve(64);
}

Scheduler::~Scheduler() {
    stopAll();
}

RoutineId Scheduler::start(Routine routine, const Component* owner) {
    if (!routine.valid()) return {};
    uint64_t id = nextId_++;
    auto h = routine.handle();
    // Stored before it runs, so that the first stretch can be found by its id.
    roots_.push_back(Root{id, std::move(routine), owner, false});
    runSegment(id, h);
    return running(RoutineId{id}) ? RoutineId{id} : RoutineId{};
}

void Scheduler::runSegment(uint64_t rootId, std::coroutine_handle<> h) {
    if (Root* r = findRoot(rootId)) r->running = true;
    // Saved and restored because stretches nest: a running routine may start another, and waits
    // made after that must again count for the outer one.
    Scheduler* outer = current.scheduler;
    uint64_t outerRoot = runningRoot_;
    current.scheduler = this;
    runningRoot_ = rootId;
    h.resume();
    runningRoot_ = outerRoot;
    current.scheduler = outer;

    // Looked up afresh, as the stretch may have started or stopped routines and so moved the
    // elements of roots_.
    Root* root = findRoot(rootId);
    if (!root) return;
    root->running = false;
    if (root->cancelled || root->routine.finished()) {
        dropWaiters(rootId);
        eraseRoot(rootId);
    }
}

void Scheduler::suspend(std::coroutine_handle<> h, WaitKind kind, double seconds) {
    double until = 0;
    if (kind == WaitKind::GameTime) until = gameTime_ + seconds;
    if (kind == WaitKind::RealTime) until = realTime_ + seconds;
    uint64_t tick = kind == WaitKind::NextPhysicsStep ? step_ : frame_;
    // The handle may belong to a routine awaited inside the root, so the waiter also keeps the
    // root's id, by which stopping finds it.
    waiters_.push_back(Waiter{h, kind, until, tick, runningRoot_});
}

void Scheduler::beginPhysicsStep(double gameTime, double realTime) {
    gameTime_ = gameTime;
    realTime_ = realTime;
    ++step_;
}

void Scheduler::beginFrame(double gameTime, double realTime) {
    gameTime_ = gameTime;
    realTime_ = realTime;
    ++frame_;
}

void Scheduler::resume(WaitKind kind, double gameTime, double realTime) {
    gameTime_ = gameTime;
    realTime_ = realTime;
    ready_.clear();
    auto due = [&](const Waiter& w) {
        if (w.kind != kind) return false;
        // The small margin absorbs rounding: a wait until 1.5 is due at 1.4999995.
        if (kind == WaitKind::GameTime) return gameTime + 1e-6 >= w.until;
        if (kind == WaitKind::RealTime) return realTime + 1e-6 >= w.until;
        // A wait begun in frame 7 has tick 7 and is due once frame_ is 8.
        if (kind == WaitKind::NextFrame) return w.tick < frame_;
        if (kind == WaitKind::NextPhysicsStep) return w.tick < step_;
        return true;
    };
    // Take the due waiters out first: a routine resumed now that waits again
    // must wait for the next round, not run twice in this one.
    for (const Waiter& w : waiters_)
        if (due(w)) ready_.push_back(w);
    if (ready_.empty()) return;
    waiters_.erase(std::remove_if(waiters_.begin(), waiters_.end(), due), waiters_.end());

    for (size_t i = 0; i < ready_.size(); ++i) {
        Waiter w = ready_[i];
        Root* root = findRoot(w.root);
        // A routine resumed earlier in this round may have stopped this one. Its waiter is already
        // in ready_, out of reach of dropWaiters(), so this check keeps a destroyed frame from
        // being resumed.
        if (!root || root->cancelled) continue;
        runSegment(w.root, w.handle);
    }
    ready_.clear();
}

void Scheduler::stop(RoutineId id) {
    Root* root = findRoot(id.value);
    if (!root) return;
    if (root->running) {
        // Its frame is on the stack (it may have started the routine that
        // stops it); it ends when its stretch returns.
        root->cancelled = true;
        return;
    }
    // Waiters hold bare handles, so they go before the frame is destroyed.
    dropWaiters(id.value);
    eraseRoot(id.value);
}

void Scheduler::stopOwnedBy(const Component* owner) {
    // The ids are collected first because stop() erases from roots_; an id that is gone by its
    // turn is ignored.
    std::vector<uint64_t> ids;
    for (auto& r : roots_)
        if (r.owner == owner) ids.push_back(r.id);
    for (uint64_t id : ids) stop(RoutineId{id});
}

void Scheduler::stopAll() {
    std::vector<uint64_t> ids;
    for (auto& r : roots_) ids.push_back(r.id);
    for (uint64_t id : ids) stop(RoutineId{id});
}

bool Scheduler::running(RoutineId id) const {
    return std::any_of(roots_.begin(), roots_.end(),
                       [&](const Root& r) { return r.id == id.value && !r.cancelled; });
}

Scheduler::Root* Scheduler::findRoot(uint64_t id) {
    for (auto& r : roots_)
        if (r.id == id) return &r;
    return nullptr;
}

void Scheduler::eraseRoot(uint64_t id) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const Root& r) { return r.id == id; });
    if (it == roots_.end()) return;
    // Move the routine out first: destroying its frame may stop other routines.
    Routine doomed = std::move(it->routine);
    roots_.erase(it);
}

void Scheduler::dropWaiters(uint64_t rootId) {
    waiters_.erase(std::remove_if(waiters_.begin(), waiters_.end(),
                                  [&](const Waiter& w) { return w.root == rootId; }),
                   waiters_.end());
}

}  // namespace engine
