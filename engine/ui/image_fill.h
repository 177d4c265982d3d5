#pragma once
// Geometry of a filled image: the part of its rectangle that a fill amount
// shows. Horizontal and vertical fills cut the rectangle (and its uvs) at
// the amount; a radial fill sweeps round the centre from an edge in up to
// four quarter pieces, each one quad.

#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/ui/rect.h"

#include <array>
#include <span>

namespace engine {

enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };

/// Where a fill starts. Horizontal: Left or Right; vertical: Bottom or Top;
/// radial: the edge the sweep starts from.
enum class FillOrigin : uint8_t { Bottom, Right, Top, Left };

struct FillPiece {
    std::array<Vec2, 4> position;  ///< counter-clockwise
    std::array<Vec2, 4> uv;
};

inline auto enumEntries(FillMethod) {
    static constexpr EnumEntry<FillMethod> kNames[] = {{FillMethod::None, "None"},
                                                       {FillMethod::Horizontal, "Horizontal"},
                                                       {FillMethod::Vertical, "Vertical"},
                                                       {FillMethod::Radial360, "Radial360"}};
    return std::span(kNames);
}
inline auto enumEntries(FillOrigin) {
    static constexpr EnumEntry<FillOrigin> kNames[] = {{FillOrigin::Bottom, "Bottom"},
                                                       {FillOrigin::Right, "Right"},
                                                       {FillOrigin::Top, "Top"},
                                                       {FillOrigin::Left, "Left"}};
    return std::span(kNames);
}

/// Writes the visible pieces of `rect` (with `uvRect` mapped onto it; uv
/// rows run downwards, so the rect's top edge has uvRect.min.y) and returns
/// how many, 0..4.
int fillPieces(const Rect& rect, const Rect& uvRect, FillMethod method, FillOrigin origin,
               bool clockwise, float amount, std::array<FillPiece, 4>& out);

}  // namespace engine
