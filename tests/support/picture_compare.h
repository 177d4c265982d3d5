#pragma once
// How far apart two pictures of the same size are: the mean absolute
// difference per colour channel, 0..255, alpha left out.

#include "engine/render/image.h"

#include <cstdint>
#include <cstdlib>

namespace test_support {

inline double meanDifference(const engine::Image& a, const engine::Image& b) {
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

}  // namespace test_support
