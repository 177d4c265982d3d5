/*
 * Builds each shape facet by facet: a maker opens a MeshBuilder on a mesh, adds quads and
 * triangles with an outward direction and a colour, and calls finish() before returning the mesh.
 * Sizes and segment counts that would fold or flatten a shape are mostly clamped first. Round
 * shapes share ringPoint() for their outlines, and the cone and the tree's crown share addCone().
 * Nothing is kept between calls, so equal arguments give equal meshes, the rock included.
 */
#include "engine/render/primitive_meshes.h"

#include "engine/render/mesh_builder.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

// Lets the box code describe one face or edge and repeat it for the other axes by index.
glm::vec3 axisVec(int axis, float v) {
    glm::vec3 r(0.0f);
    r[axis] = v;
    return r;
}

// Ring point on a circle in the plane across `axis`, as used by the
// cylinder shapes. The angle runs from +z towards +y (or +x).
glm::vec3 ringPoint(float radius, float angle, float along, bool alongX) {
    const float s = std::sin(angle) * radius;
    const float c = std::cos(angle) * radius;
    return alongX ? glm::vec3(along, s, c) : glm::vec3(s, along, c);
}

}  // namespace

// A bevel of zero leaves the insets at the full half size and skips the strips and corners, so six
// plain faces remain.
Mesh makeBox(const glm::vec3& size, const Color& color) {
    return makeRoundedBox(size, 0.0f, color);
}

Mesh makeRoundedBox(const glm::vec3& size, float bevel, const Color& color) {
    Mesh mesh;
    MeshBuilder b(mesh);
    const glm::vec3 h = glm::abs(size) * 0.5f;
    // A bevel beyond the smallest half size would make an inset negative and turn faces inside
    // out. Size (2, 1, 4) with bevel 0.8 is cut to r = 0.5, leaving insets (0.5, 0, 1.5).
    const float r = std::clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}));
    const glm::vec3 in = h - glm::vec3(r);

    // Six faces, inset by the bevel.
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (float s : {-1.0f, 1.0f}) {
            glm::vec3 p[4];
            const float du[4] = {-1, 1, 1, -1}, dv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                p[k] = axisVec(axis, s * h[axis]) + axisVec(u, du[k] * in[u]) +
                       axisVec(v, dv[k] * in[v]);
            }
            // The corners run in the same order for both signs of s, so only the direction passed
            // here tells the two opposite faces apart.
            b.quad(p[0], p[1], p[2], p[3], axisVec(axis, s), color);
        }
    }
    if (r > 0.0f) {
        // Twelve edge strips.
        for (int a = 0; a < 3; ++a) {
            const int c = (a + 1) % 3, d = (a + 2) % 3;
            for (float sc : {-1.0f, 1.0f}) {
                for (float sd : {-1.0f, 1.0f}) {
                    // p1 lies on the border of the face across c and p2 on that of the face across
                    // d, so the strip closes the gap between them without overlap.
                    const glm::vec3 p1 = axisVec(c, sc * h[c]) + axisVec(d, sd * in[d]);
                    const glm::vec3 p2 = axisVec(c, sc * in[c]) + axisVec(d, sd * h[d]);
                    const glm::vec3 lo = axisVec(a, -in[a]), hi = axisVec(a, in[a]);
                    const glm::vec3 out = axisVec(c, sc) + axisVec(d, sd);
                    b.quad(p1 + lo, p1 + hi, p2 + hi, p2 + lo, out, color);
                }
            }
        }
        // Eight corner triangles.
        for (float sx : {-1.0f, 1.0f}) {
            for (float sy : {-1.0f, 1.0f}) {
                for (float sz : {-1.0f, 1.0f}) {
                    const glm::vec3 s(sx, sy, sz);
                    const glm::vec3 base = s * in;
                    // Each corner point is shared with the ends of two edge strips, which closes
                    // the last holes of the box.
                    b.triangle(base + axisVec(0, sx * r), base + axisVec(1, sy * r),
                               base + axisVec(2, sz * r), s, color);
                }
            }
        }
    }
    b.finish();
    return mesh;
}

Mesh makeWheel(const WheelParams& params) {
    Mesh mesh;
    MeshBuilder b(mesh);
    const int n = std::max(params.segments, 3);
    const float r = std::max(params.radius, 1e-3f);
    // The rim may reach the tread but not pass it; the sidewall ring then has no width.
    const float rim = std::clamp(params.rimRadius, 0.0f, r);
    const float hw = std::max(params.width, 1e-3f) * 0.5f;
    // Stops short of the middle so the two recessed discs never meet. With the default width hw is
    // 0.12, the most allowed is 0.108, and the default inset of 0.03 puts the discs at x = ±0.09.
    const float inset = std::clamp(params.rimInset, 0.0f, hw * 0.9f);
    const float step = glm::two_pi<float>() / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = a0 + step;
        const float am = (a0 + a1) * 0.5f;
        // Taken at the middle of the segment, so it is square to the flat tread facet.
        const glm::vec3 radial = ringPoint(1.0f, am, 0.0f, true);
        // Tread.
        b.quad(ringPoint(r, a0, -hw, true), ringPoint(r, a0, hw, true), ringPoint(r, a1, hw, true),
               ringPoint(r, a1, -hw, true), radial, params.tyreColor);
        for (float s : {-1.0f, 1.0f}) {
            const glm::vec3 side(s, 0.0f, 0.0f);
            // Sidewall ring from the tread down to the rim.
            b.quad(ringPoint(r, a0, s * hw, true), ringPoint(r, a1, s * hw, true),
                   ringPoint(rim, a1, s * hw, true), ringPoint(rim, a0, s * hw, true), side,
                   params.tyreColor);
            // The rim's lip, then its recessed face.
            if (inset > 0.0f) {
                // The lip is the wall of the recess and is seen from the axle's side, hence the
                // inward direction. Without an inset it would have no area, so it is skipped.
                b.quad(ringPoint(rim, a0, s * hw, true), ringPoint(rim, a1, s * hw, true),
                       ringPoint(rim, a1, s * (hw - inset), true),
                       ringPoint(rim, a0, s * (hw - inset), true), -radial, params.rimColor);
            }
            b.triangle(glm::vec3(s * (hw - inset), 0.0f, 0.0f),
                       ringPoint(rim, a0, s * (hw - inset), true),
                       ringPoint(rim, a1, s * (hw - inset), true), side, params.rimColor);
        }
    }
    b.finish();
    return mesh;
}

// Each segment adds one wall quad and a triangle to either cap, both caps being fans about the
// axis.
Mesh makeCylinder(float radius, float height, int segments, const Color& color) {
    Mesh mesh;
    MeshBuilder b(mesh);
    const int n = std::max(segments, 3);
    const float step = glm::two_pi<float>() / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = a0 + step;
        const glm::vec3 radial = ringPoint(1.0f, (a0 + a1) * 0.5f, 0.0f, false);
        b.quad(ringPoint(radius, a0, 0.0f, false), ringPoint(radius, a1, 0.0f, false),
               ringPoint(radius, a1, height, false), ringPoint(radius, a0, height, false), radial,
               color);
        b.triangle(glm::vec3(0.0f, height, 0.0f), ringPoint(radius, a0, height, false),
                   ringPoint(radius, a1, height, false), glm::vec3(0, 1, 0), color);
        b.triangle(glm::vec3(0.0f), ringPoint(radius, a0, 0.0f, false),
                   ringPoint(radius, a1, 0.0f, false), glm::vec3(0, -1, 0), color);
    }
    b.finish();
    return mesh;
}

namespace {

// Adds to a builder that stays open, so several cones can go into one mesh; the caller clamps n
// and calls finish(). The twist, in radians, turns the ring about y.
void addCone(MeshBuilder& b, float radius, float y0, float height, int n, float twist,
             const Color& color) {
    const float step = glm::two_pi<float>() / static_cast<float>(n);
    const glm::vec3 tip(0.0f, y0 + height, 0.0f);
    for (int i = 0; i < n; ++i) {
        const float a0 = step * static_cast<float>(i) + twist, a1 = a0 + step;
        const glm::vec3 p0 = ringPoint(radius, a0, y0, false);
        const glm::vec3 p1 = ringPoint(radius, a1, y0, false);
        const glm::vec3 radial = ringPoint(1.0f, (a0 + a1) * 0.5f, 0.0f, false);
        // Square to the slope: the side runs by (-radius, height) outward and up, and its dot
        // product with (height, radius) is zero.
        b.triangle(tip, p0, p1, radial * height + glm::vec3(0.0f, radius, 0.0f), color);
        b.triangle(glm::vec3(0.0f, y0, 0.0f), p0, p1, glm::vec3(0, -1, 0), color);
    }
}

}  // namespace

Mesh makeCone(float radius, float height, int segments, const Color& color) {
    Mesh mesh;
    MeshBuilder b(mesh);
    addCone(b, radius, 0.0f, height, std::max(segments, 3), 0.0f, color);
    b.finish();
    return mesh;
}

Mesh makeTree(const TreeParams& p) {
    // The trunk ends at 0.3 of the height while the crown starts at 0.18, so its top is hidden
    // inside the lowest cone.
    Mesh mesh = makeCylinder(p.radius * 0.16f, p.height * 0.3f, 5, p.trunkColor);
    MeshBuilder b(mesh);
    const int n = std::max(p.segments, 3);
    const int tiers = std::max(p.tiers, 1);
    const float base = p.height * 0.18f;
    const float span = p.height - base;
    for (int t = 0; t < tiers; ++t) {
        const float f = static_cast<float>(t) / static_cast<float>(tiers);
        const float radius = p.radius * (1.0f - 0.25f * static_cast<float>(t));
        const float y0 = base + span * 0.45f * f;
        // The last tier is stretched to end exactly at the tree's height. With the default 6 m and
        // three tiers, the bases are at about 1.08, 1.82 and 2.56 and the tips at 3.79, 4.52 and
        // 6, so each cone covers the start of the next.
        const float h = t + 1 == tiers ? p.height - y0 : span * 0.55f;
        // Alternate shades make the tiers read apart.
        const float shade = t % 2 == 0 ? 1.0f : 1.12f;
        // The growing twist keeps the corners of neighbouring tiers from lining up.
        addCone(b, radius, y0, h, n, 0.4f * static_cast<float>(t), scaledRgb(p.crownColor, shade));
    }
    b.finish();
    return mesh;
}

Mesh makeRock(float radius, uint32_t seed, const Color& color) {
    // An icosahedron with each vertex pushed in or out by a hashed amount.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::array<glm::vec3, 12> v{{{-1, t, 0},
                                 {1, t, 0},
                                 {-1, -t, 0},
                                 {1, -t, 0},
                                 {0, -1, t},
                                 {0, 1, t},
                                 {0, -1, -t},
                                 {0, 1, -t},
                                 {t, 0, -1},
                                 {t, 0, 1},
                                 {-t, 0, -1},
                                 {-t, 0, 1}}};
    // Unsigned arithmetic wraps, so neighbouring seeds start from widely different states.
    uint32_t state = seed * 2654435761u + 12345u;
    // A xorshift step whose low 24 bits are scaled to 0 to 1. Vertices draw first and face shades
    // after, so an added or moved call changes the rock a seed gives.
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state & 0xffffff) / static_cast<float>(0xffffff);
    };
    for (glm::vec3& p : v) {
        // Puts the vertex between 0.75 and 1.2 times the radius from the centre, before the height
        // is flattened.
        p = glm::normalize(p) * radius * (0.75f + 0.45f * next());
        p.y *= 0.7f;
    }
    float minY = 0.0f;
    for (const glm::vec3& p : v) minY = std::min(minY, p.y);
    // If the lowest vertex is at -0.5, all rise by 0.4 and it ends at -0.1.
    for (glm::vec3& p : v) p.y -= minY * 0.8f;  // sunk a little into the ground
    static constexpr int kFaces[20][3] = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // The vertices are no longer centred on the origin, so outward is measured from their mean.
    glm::vec3 centre(0.0f);
    for (const glm::vec3& p : v) centre += p;
    centre /= 12.0f;
    Mesh mesh;
    MeshBuilder b(mesh);
    for (const auto& f : kFaces) {
        const glm::vec3 mid = (v[f[0]] + v[f[1]] + v[f[2]]) / 3.0f;
        const float shade = 0.9f + 0.2f * next();
        b.triangle(v[f[0]], v[f[1]], v[f[2]], mid - centre, scaledRgb(color, shade));
    }
    b.finish();
    return mesh;
}

}  // namespace engine
