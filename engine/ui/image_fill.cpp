#include "engine/ui/image_fill.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Maps a point of the unit square (0..1, y up) onto the rect and its uvs.
struct Mapper {
    const Rect& rect;
    const Rect& uvRect;
    Vec2 pos(Vec2 s) const { return rect.min + s * rect.size; }
    Vec2 uv(Vec2 s) const {
        return {uvRect.min.x + s.x * uvRect.size.x, uvRect.min.y + (1.0f - s.y) * uvRect.size.y};
    }
};

FillPiece piece(const Mapper& m, Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    FillPiece p{{m.pos(a), m.pos(b), m.pos(c), m.pos(d)}, {m.uv(a), m.uv(b), m.uv(c), m.uv(d)}};
    // Keep every piece counter-clockwise whatever the sweep direction.
    float twice = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec2& u = p.position[i];
        const Vec2& v = p.position[(i + 1) % 4];
        twice += u.x * v.y - v.x * u.y;
    }
    if (twice < 0) {
        std::swap(p.position[1], p.position[3]);
        std::swap(p.uv[1], p.uv[3]);
    }
    return p;
}

Vec2 direction(FillOrigin o) {
    switch (o) {
        case FillOrigin::Bottom:
            return {0, -1};
        case FillOrigin::Right:
            return {1, 0};
        case FillOrigin::Top:
            return {0, 1};
        case FillOrigin::Left:
            return {-1, 0};
    }
    return {0, -1};
}

}  // namespace

int fillPieces(const Rect& rect, const Rect& uvRect, FillMethod method, FillOrigin origin,
               bool clockwise, float amount, std::array<FillPiece, 4>& out) {
    if (!std::isfinite(amount)) return 0;
    amount = std::clamp(amount, 0.0f, 1.0f);
    Mapper m{rect, uvRect};
    if (method == FillMethod::None) {
        out[0] = piece(m, {0, 0}, {1, 0}, {1, 1}, {0, 1});
        return 1;
    }
    if (amount <= 0.0f) return 0;
    if (method == FillMethod::Horizontal) {
        float x0 = origin == FillOrigin::Right ? 1.0f - amount : 0.0f;
        float x1 = x0 + amount;
        out[0] = piece(m, {x0, 0}, {x1, 0}, {x1, 1}, {x0, 1});
        return 1;
    }
    if (method == FillMethod::Vertical) {
        float y0 = origin == FillOrigin::Top ? 1.0f - amount : 0.0f;
        float y1 = y0 + amount;
        out[0] = piece(m, {0, y0}, {1, y0}, {1, y1}, {0, y1});
        return 1;
    }

    // Radial: in the square −1..1, quarter k runs from the edge midpoint e0
    // (a unit axis) to the next one e1, through the corner e0 + e1. The sweep
    // angle inside a quarter picks where its ray meets the square's edge.
    auto toUnit = [](Vec2 p) { return p * 0.5f + Vec2(0.5f); };
    Vec2 e0 = direction(origin);
    const float turn = clockwise ? -1.0f : 1.0f;
    float sweep = amount * 360.0f;
    int n = 0;
    for (int k = 0; k < 4 && sweep > 0.0f; ++k) {
        Vec2 e1 = turn > 0 ? Vec2(-e0.y, e0.x) : Vec2(e0.y, -e0.x);
        float phi = std::min(sweep, 90.0f);
        sweep -= 90.0f;
        Vec2 c{0, 0};
        if (phi >= 90.0f) {
            out[n++] = piece(m, toUnit(c), toUnit(e0), toUnit(e0 + e1), toUnit(e1));
        } else if (phi <= 45.0f) {
            Vec2 p = e0 + std::tan(phi * kDeg2Rad) * e1;
            out[n++] = piece(m, toUnit(c), toUnit(e0), toUnit(p), toUnit(p));
        } else {
            Vec2 p = e1 + std::tan((90.0f - phi) * kDeg2Rad) * e0;
            out[n++] = piece(m, toUnit(c), toUnit(e0), toUnit(e0 + e1), toUnit(p));
        }
        e0 = e1;
    }
    return n;
}

}  // namespace engine
