#pragma once
// Counts every heap allocation the program makes, for the benchmarks'
// "allocations per step/frame" figures. Linked into every benchmark.

namespace bench {

/// Allocations through operator new since start-up.
long long allocations();

}  // namespace bench
