#pragma once
// Keeps the world's running routines and resumes them at the right point of
// the frame. Owned by the World; components reach it through startRoutine.

#include "engine/core/routine.h"

#include <cstddef>
#include <vector>

namespace engine {

class Component;

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Runs the routine up to its first wait and keeps it if it did not end there.
    RoutineId start(Routine routine, const Component* owner);
    void stop(RoutineId id);
    void stopOwnedBy(const Component* owner);
    void stopAll();
    bool running(RoutineId id) const;
    size_t count() const { return roots_.size(); }

    /// The world's clock, set before the hooks of each physics step and of the
    /// frame run, so a wait started inside a hook counts from the current time
    /// and a routine waiting for the next frame or step never resumes in this one.
    void beginPhysicsStep(double gameTime, double realTime);
    void beginFrame(double gameTime, double realTime);

    /// Resumes every routine waiting on `kind` whose time has come.
    void resume(WaitKind kind, double gameTime, double realTime);

    // Called by the awaitables while this scheduler is running a routine.
    void suspend(std::coroutine_handle<> h, WaitKind kind, double seconds);

private:
    struct Root {
        uint64_t id;
        Routine routine;
        const Component* owner;
        bool cancelled;
        bool running = false;  ///< inside one of its stretches, maybe under another routine
    };
    struct Waiter {
        std::coroutine_handle<> handle;
        WaitKind kind;
        double until;   ///< s, for timed waits
        uint64_t tick;  ///< the frame or step it began waiting in
        uint64_t root;
    };

    void runSegment(uint64_t rootId, std::coroutine_handle<> h);
    Root* findRoot(uint64_t id);
    void eraseRoot(uint64_t id);
    void dropWaiters(uint64_t rootId);

    std::vector<Root> roots_;
    std::vector<Waiter> waiters_;
    std::vector<Waiter> ready_;  // scratch, kept to avoid allocating per frame
    uint64_t nextId_ = 1;
    uint64_t runningRoot_ = 0;
    double gameTime_ = 0;
    double realTime_ = 0;
    uint64_t frame_ = 0;
    uint64_t step_ = 0;
};

}  // namespace engine
