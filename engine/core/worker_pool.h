#pragma once
// A few threads that share out the items of a parallel-for with the thread
// that asks for it. The threads start on the first batch with more than one
// item, spin a short while after each batch (the next one often follows
// soon) and then sleep, so a phone does not burn its battery and a busy
// machine does not lose cores to idle threads.
//
// Which thread runs an item is left to chance; a caller that wants the same
// result for any worker count has each item write only its own output.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <vector>

namespace engine {

struct WorkerPoolSettings {
    int workers = 0;           ///< threads beside the caller; 0 runs every batch on the caller
    float spinMicros = 50.0f;  ///< µs a worker keeps looking for a new batch before it sleeps
};

class WorkerPool {
public:
    /// Most items in one batch; larger batches run as several.
    static constexpr int kMaxBatch = (1 << 20) - 1;

    explicit WorkerPool(const WorkerPoolSettings& settings = {});
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// The worker count a device should use: one core left to the rest of
    /// the game, at most three.
    static int defaultWorkers();

    int workers() const { return settings_.workers; }
    /// Threads that may run an item: the workers and the caller. Item
    /// callbacks get a thread index below this, 0 for the caller.
    int threads() const { return settings_.workers + 1; }
    /// Threads stop and restart with the new count; not from inside a batch.
    void setWorkers(int workers);

    /// When a worker that starts spinning at `now` stops and sleeps.
    static std::chrono::steady_clock::time_point spinDeadline(
        std::chrono::steady_clock::time_point now, float micros);

    /// Calls fn(item, thread) once for every item in 0..count-1 and returns
    /// when all are done. One thread at a time asks for batches (the pool's
    /// owner). A batch asked for from inside an item runs there alone, on
    /// that item's thread: pass its index as `callerThread`.
    template <class Fn>
    void parallelFor(int count, Fn&& fn, int callerThread = 0) {
        run(count, &call<std::remove_reference_t<Fn>>, &fn, callerThread);
    }

private:
    using Job = void (*)(void* context, int item, int thread);
    template <class Fn>
    static void call(void* context, int item, int thread) {
        (*static_cast<Fn*>(context))(item, thread);
    }

    void run(int count, Job job, void* context, int callerThread);
    void runBatch(int count, Job job, void* context);
    void start();
    void stop();
    void workerLoop(int thread);
    /// Claims and runs items of the current batch until none are left.
    void drain(int thread);

    WorkerPoolSettings settings_;
    std::vector<std::thread> threads_;
    std::atomic<bool> busy_{false};  ///< a batch is running
    std::atomic<bool> stopping_{false};
    Job job_ = nullptr;
    void* context_ = nullptr;
    uint32_t serial_ = 0;
    // Each on a cache line of its own: spinning workers read wake_ while
    // items are claimed through ticket_ and counted in done_.
    static constexpr size_t kLine = 64;
    /// The batch: serial number, item count and next unclaimed item in one
    /// word, so a worker that wakes late can never claim an item of a newer
    /// batch against an older one's count.
    alignas(kLine) std::atomic<uint64_t> ticket_{0};
    alignas(kLine) std::atomic<int> done_{0};       ///< items of the current batch finished
    alignas(kLine) std::atomic<uint32_t> wake_{0};  ///< bumped for every batch and for shutdown
    char pad_[kLine - sizeof(std::atomic<uint32_t>)] = {};
};

}  // namespace engine
