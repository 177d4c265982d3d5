// The cars' wheels within the physics step, shared out over the worker pool.
//
// Each car's rays, sub-steps and rest hold read the world as it stood when
// the wheel pass began and write only that car's wheels and pass record, so
// cars can run on any thread in any order. Their impulses then go to the
// bodies one car after the other in body order, the same bits for any
// number of workers.

#include "engine/core/log.h"
#include "engine/physics/physics_backend.h"
#include "engine/physics/rigid_body.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace engine::detail {

namespace {

// Overrides the worker count of every world's physics, for benchmarks and
// for trying a device's count on a desktop: a number, or "auto" for what
// the cores suggest.
constexpr const char* kWorkersVariable = "VANDREL_PHYSICS_WORKERS";
constexpr int kMostWorkers = 64;
// None unless asked for. A car's wheel pass is about a microsecond, and
// handing it to another core costs about as much again in its wheels' data
// moving there and back: ten cars raced from a few per cent faster to 13 %
// slower with 1-3 workers, for 1.5-2.5 times the processor time (battery).
constexpr int kDefaultWorkers = 0;
// Broadphase leaves and tree nodes a car's wheel rays meet, at most, in
// ordinary scenes; more only grow a thread's scratch once.
constexpr int kScratchLeaves = 256;

}  // namespace

int PhysicsBackend::workersFromEnvironment() {
    const char* text = std::getenv(kWorkersVariable);
    if (!text || !*text) return kDefaultWorkers;
    if (std::string_view(text) == "auto") return WorkerPool::defaultWorkers();
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (*end != '\0' || n < 0 || n > kMostWorkers) {
        Log::error("{0}=\"{1}\" is not a worker count 0..{2} or auto; using {3}", kWorkersVariable,
                   std::string(text), kMostWorkers, kDefaultWorkers);
        return kDefaultWorkers;
    }
    return static_cast<int>(n);
}

void PhysicsBackend::setWorkers(int workers) {
    pool_.setWorkers(std::clamp(workers, 0, kMostWorkers));
}

void PhysicsBackend::stepWheels(float dt) {
    wheeled_.clear();
    for (auto& b : bodies_)
        if (b->inWorld && !b->vehicle.wheels.empty() && !b->component->isKinematic())
            wheeled_.push_back(b.get());
    if (wheeled_.empty()) return;
    if (wheelPasses_.size() < wheeled_.size()) wheelPasses_.resize(wheeled_.size());
    if (rayScratch_.size() < static_cast<size_t>(pool_.threads())) {
        rayScratch_.resize(static_cast<size_t>(pool_.threads()));
        // Grown here, not on a worker's first car mid-race.
        for (RayScratch& r : rayScratch_) {
            r.near.reserve(kScratchLeaves);
            r.nearStack.reserve(kScratchLeaves);
            r.groupStack.reserve(kScratchLeaves);
            r.childFirst.reserve(kScratchLeaves);
            r.children.reserve(kScratchLeaves);
        }
    }
    // Two cars to a task: see VehicleSolver::solve.
    const int cars = static_cast<int>(wheeled_.size());
    pool_.parallelFor((cars + 1) / 2, [&](int pair, int thread) {
        const int i = 2 * pair;
        if (i + 1 < cars)
            VehicleSolver::solve(*this, *wheeled_[i], *wheeled_[i + 1], dt, rayScratch_[thread],
                                 wheelPasses_[i], wheelPasses_[i + 1]);
        else
            VehicleSolver::solve(*this, *wheeled_[i], dt, rayScratch_[thread], wheelPasses_[i]);
    });
    for (size_t i = 0; i < wheeled_.size(); ++i)
        VehicleSolver::apply(*wheeled_[i], wheelPasses_[i]);
}

}  // namespace engine::detail
