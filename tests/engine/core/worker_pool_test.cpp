#include "engine/core/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// Every item's run count, and whether two threads ever used one thread
// index at once (a thread's scratch would then be shared).
struct Tally {
    explicit Tally(int items, int threads)
        : runs(static_cast<size_t>(items)), inUse(static_cast<size_t>(threads)) {}
    std::vector<std::atomic<int>> runs;
    std::vector<std::atomic<int>> inUse;
    std::atomic<int> badThread{0};
    std::atomic<int> sharedThread{0};

    void visit(int item, int thread) {
        if (thread < 0 || thread >= static_cast<int>(inUse.size())) {
            badThread.fetch_add(1);
            return;
        }
        if (inUse[thread].fetch_add(1) != 0) sharedThread.fetch_add(1);
        runs[item].fetch_add(1);
        // A little work so batches overlap workers for real.
        volatile int spin = 0;
        for (int i = 0; i < 200; ++i) spin = spin + i;
        inUse[thread].fetch_sub(1);
    }
    int timesRun(int item) const { return runs[item].load(); }
};

}  // namespace

TEST(WorkerPool, EveryItemRunsOnceForAnyWorkerAndItemCount) {
    struct Case {
        int workers;
        int items;
    };
    const Case cases[] = {{0, 0}, {0, 1}, {0, 7},  {1, 0},  {1, 1}, {1, 2},  {1, 100},
                          {2, 3}, {3, 2}, {3, 10}, {3, 40}, {7, 5}, {7, 64}, {3, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE("workers " + std::to_string(c.workers) + ", items " + std::to_string(c.items));
        WorkerPool pool({c.workers});
        EXPECT_EQ(pool.threads(), c.workers + 1);
        Tally tally(c.items, pool.threads());
        pool.parallelFor(c.items, [&](int item, int thread) { tally.visit(item, thread); });
        for (int i = 0; i < c.items; ++i) ASSERT_EQ(tally.timesRun(i), 1) << "item " << i;
        EXPECT_EQ(tally.badThread.load(), 0);
        EXPECT_EQ(tally.sharedThread.load(), 0);
    }
}

TEST(WorkerPool, ManyBatchesInARowEachRunEveryItemOnce) {
    // Short batches back to back, as the physics step asks for them: a
    // worker that wakes late must not run an item of one batch twice or
    // an item of the next against the last one's count.
    WorkerPool pool({3});
    constexpr int kBatches = 3000;
    std::vector<int> out(16);
    for (int b = 0; b < kBatches; ++b) {
        const int items = 2 + b % 15;
        std::fill(out.begin(), out.end(), 0);
        pool.parallelFor(items, [&](int item, int /*thread*/) { out[item] += b + item; });
        for (int i = 0; i < 16; ++i) ASSERT_EQ(out[i], i < items ? b + i : 0) << "batch " << b;
    }
}

TEST(WorkerPool, WorkersDoShareTheItems) {
    // With items that wait for each other, a pool of one worker can only
    // finish if the worker really takes items while the caller holds one.
    WorkerPool pool({1});
    std::atomic<int> started{0};
    std::vector<int> threadOf(2, -1);
    // Bounded, so a pool whose worker never comes fails instead of hanging.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pool.parallelFor(2, [&](int item, int thread) {
        threadOf[item] = thread;
        started.fetch_add(1);
        while (started.load() < 2 && std::chrono::steady_clock::now() < giveUp) {
        }
    });
    EXPECT_EQ(started.load(), 2);
    EXPECT_NE(threadOf[0], threadOf[1]);
}

TEST(WorkerPool, ABatchAskedForInsideAnItemRunsThereOnItsThread) {
    WorkerPool pool({3});
    constexpr int kOuter = 8, kInner = 5;
    Tally inner(kOuter * kInner, pool.threads());
    std::vector<std::atomic<int>> wrongThread(kOuter);
    pool.parallelFor(kOuter, [&](int outer, int thread) {
        pool.parallelFor(
            kInner,
            [&](int item, int innerThread) {
                if (innerThread != thread) wrongThread[outer].fetch_add(1);
                inner.visit(outer * kInner + item, innerThread);
            },
            thread);
    });
    for (int i = 0; i < kOuter * kInner; ++i) EXPECT_EQ(inner.timesRun(i), 1) << "item " << i;
    for (int o = 0; o < kOuter; ++o) EXPECT_EQ(wrongThread[o].load(), 0);
}

TEST(WorkerPool, CountChangesAndShutdownKeepWorking) {
    WorkerPool pool({2});
    std::vector<int> counts = {3, 0, 1, 7, 0, 2};
    for (int workers : counts) {
        pool.setWorkers(workers);
        EXPECT_EQ(pool.workers(), workers);
        std::vector<int> hits(50, 0);
        pool.parallelFor(50, [&](int item, int /*thread*/) { ++hits[item]; });
        EXPECT_EQ(std::accumulate(hits.begin(), hits.end(), 0), 50);
        EXPECT_EQ(*std::min_element(hits.begin(), hits.end()), 1);
    }
    pool.setWorkers(-4);
    EXPECT_EQ(pool.workers(), 0);
    // Pools that never ran a batch, or are torn down right after one, shut down.
    for (int i = 0; i < 20; ++i) {
        auto idle = std::make_unique<WorkerPool>(WorkerPoolSettings{3});
        if (i % 2) idle->parallelFor(4, [](int, int) {});
    }
}

TEST(WorkerPool, SleepingWorkersWakeForTheNextBatch) {
    // No spinning: every batch finds the workers asleep.
    WorkerPool pool({2, 0.0f});
    for (int b = 0; b < 200; ++b) {
        std::vector<std::atomic<int>> hits(6);
        pool.parallelFor(6, [&](int item, int /*thread*/) { hits[item].fetch_add(1); });
        for (int i = 0; i < 6; ++i) ASSERT_EQ(hits[i].load(), 1) << "batch " << b;
    }
}

TEST(WorkerPool, SpinEndsAfterTheTimeAskedForHoursIntoARun) {
    // A clock that has run for hours (a phone's uptime) to the nanosecond.
    using namespace std::chrono;
    struct Case {
        nanoseconds uptime;
        float micros;
        nanoseconds expected;
    };
    const Case cases[] = {{hours(8) + nanoseconds(123), 50.0f, microseconds(50)},
                          {hours(200) + nanoseconds(7), 200.0f, microseconds(200)},
                          {nanoseconds(0), 0.5f, nanoseconds(500)},
                          {hours(8), 0.0f, nanoseconds(0)},
                          {hours(8), -3.0f, nanoseconds(0)}};
    for (const Case& c : cases) {
        const steady_clock::time_point now(duration_cast<steady_clock::duration>(c.uptime));
        EXPECT_EQ(WorkerPool::spinDeadline(now, c.micros) - now, c.expected)
            << c.micros << " us at " << c.uptime.count() << " ns";
    }
}

TEST(WorkerPool, DefaultLeavesACoreAndTakesAtMostThree) {
    const int n = WorkerPool::defaultWorkers();
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 3);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (cores >= 2) {
        EXPECT_EQ(n, std::min(cores - 1, 3));
    }
}
