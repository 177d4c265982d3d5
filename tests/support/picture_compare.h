#pragma once
// How far apart two pictures are, alpha left out. Pictures of different
// sizes count as wholly different.

#include "engine/render/image.h"

#include <cstdint>
#include <cstdlib>

namespace test_support {

inline bool sameSize(const engine::Image& a, const engine::Image& b) {
    return a.width() == b.width() && a.height() == b.height() && a.width() > 0 && a.height() > 0;
}

/// The mean absolute difference per colour channel, 0..255.
inline double meanDifference(const engine::Image& a, const engine::Image& b) {
    if (!sameSize(a, b)) return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const std::uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
            for (int shift = 8; shift < 32; shift += 8)
                sum += std::abs(static_cast<int>((p >> shift) & 0xff) -
                                static_cast<int>((q >> shift) & 0xff));
        }
    return sum / (3.0 * a.width() * a.height());
}

/// The share of pixels, 0..1, whose colour differs by more than `threshold`
/// in any channel.
inline double changedShare(const engine::Image& a, const engine::Image& b, int threshold = 8) {
    if (!sameSize(a, b)) return 1;
    long changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const std::uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
            for (int shift = 8; shift < 32; shift += 8)
                if (std::abs(static_cast<int>((p >> shift) & 0xff) -
                             static_cast<int>((q >> shift) & 0xff)) > threshold) {
                    ++changed;
                    break;
                }
        }
    return static_cast<double>(changed) / (static_cast<double>(a.width()) * a.height());
}

}  // namespace test_support
