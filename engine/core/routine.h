#pragma once
// Routines: C++20 coroutines that a component starts and the world resumes.
//
//   Routine Blink() {
//       for (;;) { lamp->toggle(); co_await WaitSeconds{0.5f}; }
//   }
//   startRoutine(Blink());
//
// A routine runs at once up to its first wait. Awaiting another Routine runs
// it to its end first. Routines are cancelled with their component and when
// the scene they belong to is unloaded.

#include <coroutine>
#include <cstdint>
#include <utility>

namespace engine {

class Scheduler;

class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        bool finished = false;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                h.promise().finished = true;
                if (auto c = h.promise().continuation) return c;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool finished() const { return !handle_ || handle_.promise().finished; }
    std::coroutine_handle<promise_type> handle() const { return handle_; }

    // Awaiting a routine runs it inside the caller; the caller resumes when it ends.
    bool await_ready() const noexcept { return finished(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
        handle_.promise().continuation = caller;
        return handle_;
    }
    void await_resume() const noexcept {}

private:
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

/// Identifies a started routine, for stopRoutine.
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

enum class WaitKind { GameTime, RealTime, NextFrame, EndOfFrame, NextPhysicsStep };

namespace detail {
/// Registers the suspended coroutine with the scheduler that is running it.
void suspendCurrent(std::coroutine_handle<> h, WaitKind kind, double seconds);
}  // namespace detail

template <WaitKind K>
struct BasicWait {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::suspendCurrent(h, K, seconds); }
    void await_resume() const noexcept {}
};

/// Waits for game seconds (scaled by the time scale; never ends at time scale 0).
struct WaitSeconds : BasicWait<WaitKind::GameTime> {
    explicit WaitSeconds(double s) : BasicWait{s} {}
};
/// Waits for real seconds, whatever the time scale.
struct WaitRealtime : BasicWait<WaitKind::RealTime> {
    explicit WaitRealtime(double s) : BasicWait{s} {}
};
struct NextFrame : BasicWait<WaitKind::NextFrame> {};
struct EndOfFrame : BasicWait<WaitKind::EndOfFrame> {};
struct NextPhysicsStep : BasicWait<WaitKind::NextPhysicsStep> {};

}  // namespace engine
