#include "engine/core/worker_pool.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace engine {

namespace {

// The ticket's fields, high to low: batch serial, item count, next item.
constexpr int kFieldBits = 20;
constexpr uint64_t kFieldMask = (uint64_t{1} << kFieldBits) - 1;
constexpr uint32_t kSerialMask = (1u << 24) - 1;
constexpr int kMostDefaultWorkers = 3;
// Pauses between looks at the clock while spinning.
constexpr int kPausesPerClockRead = 32;

uint64_t makeTicket(uint32_t serial, int count, int next) {
    return (uint64_t{serial} << (2 * kFieldBits)) | (uint64_t(count) << kFieldBits) |
           uint64_t(next);
}
int countOf(uint64_t ticket) {
    return static_cast<int>((ticket >> kFieldBits) & kFieldMask);
}
int nextOf(uint64_t ticket) {
    return static_cast<int>(ticket & kFieldMask);
}

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

/// Spins while `keepWaiting()` holds, for at most `micros`; whether it still holds.
template <class Pred>
bool spinWhile(float micros, Pred keepWaiting) {
    using Clock = std::chrono::steady_clock;
    const auto until = WorkerPool::spinDeadline(Clock::now(), micros);
    while (keepWaiting()) {
        for (int i = 0; i < kPausesPerClockRead; ++i) pause();
        if (Clock::now() >= until) return keepWaiting();
    }
    return false;
}

/// A slice of a batch too large for one ticket.
struct Slice {
    void (*job)(void*, int, int);
    void* context;
    int offset;
};

void runSlice(void* context, int item, int thread) {
    const Slice& s = *static_cast<const Slice*>(context);
    s.job(s.context, s.offset + item, thread);
}

}  // namespace

std::chrono::steady_clock::time_point WorkerPool::spinDeadline(
    std::chrono::steady_clock::time_point now, float micros) {
    // Whole nanoseconds: a float time point hours from the clock's epoch
    // rounds to milliseconds.
    return now + std::chrono::nanoseconds(static_cast<int64_t>(std::max(0.0f, micros) * 1000.0f));
}

WorkerPool::WorkerPool(const WorkerPoolSettings& settings) : settings_(settings) {
    settings_.workers = std::max(0, settings_.workers);
}

WorkerPool::~WorkerPool() {
    stop();
}

int WorkerPool::defaultWorkers() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, kMostDefaultWorkers);
}

void WorkerPool::setWorkers(int workers) {
    workers = std::max(0, workers);
    if (workers == settings_.workers) return;
    stop();
    settings_.workers = workers;
}

void WorkerPool::run(int count, Job job, void* context, int callerThread) {
    if (count <= 0) return;
    bool idle = false;
    if (settings_.workers == 0 || count == 1 || callerThread != 0 ||
        !busy_.compare_exchange_strong(idle, true, std::memory_order_acquire)) {
        for (int i = 0; i < count; ++i) job(context, i, callerThread);
        return;
    }
    if (threads_.empty()) start();
    for (int offset = 0; offset < count; offset += kMaxBatch) {
        Slice slice{job, context, offset};
        runBatch(std::min(kMaxBatch, count - offset), offset == 0 ? job : &runSlice,
                 offset == 0 ? context : &slice);
    }
    busy_.store(false, std::memory_order_release);
}

void WorkerPool::runBatch(int count, Job job, void* context) {
    // No item of the last batch is left to claim, so no worker reads these
    // until the new ticket is out.
    job_ = job;
    context_ = context;
    done_.store(0, std::memory_order_relaxed);
    serial_ = (serial_ + 1) & kSerialMask;
    ticket_.store(makeTicket(serial_, count, 0), std::memory_order_release);
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_all();
    drain(0);
    // The last items may still be running on workers.
    auto unfinished = [&] { return done_.load(std::memory_order_acquire) < count; };
    if (spinWhile(settings_.spinMicros, unfinished))
        for (int d; (d = done_.load(std::memory_order_acquire)) < count;)
            done_.wait(d, std::memory_order_acquire);
}

void WorkerPool::drain(int thread) {
    uint64_t t = ticket_.load(std::memory_order_acquire);
    for (;;) {
        const int count = countOf(t);
        const int item = nextOf(t);
        if (item >= count) return;
        if (!ticket_.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel,
                                           std::memory_order_acquire))
            continue;  // t now holds the newer ticket
        // The claimed item keeps the batch open, so job_ is still this batch's.
        job_(context_, item, thread);
        if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) done_.notify_all();
        t = ticket_.load(std::memory_order_acquire);
    }
}

void WorkerPool::start() {
    stopping_.store(false, std::memory_order_relaxed);
    threads_.reserve(static_cast<size_t>(settings_.workers));
    for (int i = 1; i <= settings_.workers; ++i)
        threads_.emplace_back([this, i] { workerLoop(i); });
}

void WorkerPool::stop() {
    if (threads_.empty()) return;
    stopping_.store(true, std::memory_order_release);
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void WorkerPool::workerLoop(int thread) {
    uint32_t seen = wake_.load(std::memory_order_acquire);
    for (;;) {
        if (stopping_.load(std::memory_order_acquire)) return;
        drain(thread);
        auto unchanged = [&] { return wake_.load(std::memory_order_acquire) == seen; };
        if (spinWhile(settings_.spinMicros, unchanged)) wake_.wait(seen, std::memory_order_acquire);
        seen = wake_.load(std::memory_order_acquire);
    }
}

}  // namespace engine
