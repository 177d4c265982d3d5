#pragma once
// What a caller that asks GroundDetection about the same object step after
// step keeps between asks: the cache entry it was given last, so the cache
// is not searched again while that entry stands. Opaque to the caller.

#include <cstdint>

namespace Torvek {

struct GroundLookupHint {
    uint64_t owner = 0;     ///< handle of the GroundDetection that gave it
    uint64_t object = 0;    ///< handle of the object asked about
    uint32_t sweeps = 0;    ///< the owner's sweeps of its cache when given
    void* entry = nullptr;  ///< the owner's cache entry; none yet when null
};

}  // namespace Torvek
