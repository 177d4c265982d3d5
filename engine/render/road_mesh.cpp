/*
 * Builds a road mesh in three passes. Corners are rounded and long legs split, then each remaining
 * point becomes a cross-section with a sideways vector and a running distance, and last a fixed
 * set of lengthwise strips is stretched between neighbouring cross-sections, one quad per strip.
 * Directions and running distance are taken in the xz plane; final heights come in as quad corners
 * are placed. makeRoad turns away fewer than two waypoints before the helpers run, and they rely
 * on that.
 */
#include "engine/render/road_mesh.h"

#include "engine/render/mesh_builder.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

struct Sample {
    glm::vec3 point;  // on the centre line
    glm::vec3 right;  // horizontal, scaled by the mitre so edges stay parallel
    float distance;   // m from the start
};

struct Strip {
    float from, to;  // m across, negative is left
    int kind;        // 0 asphalt, 1 edge line, 2 centre line, 3 kerb
};

glm::vec3 flatDir(const glm::vec3& from, const glm::vec3& to);

float flatLength(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(b.x - a.x, b.z - a.z));
}

// Sharp corners become arcs wide enough for the inner kerb, so the strip
// never folds over itself on the inside of a bend.
std::vector<glm::vec3> roundCorners(const std::vector<glm::vec3>& in, bool closed, float radius) {
    const size_t n = in.size();
    std::vector<glm::vec3> out;
    for (size_t i = 0; i < n; ++i) {
        const bool end = !closed && (i == 0 || i + 1 == n);
        if (end) {
            out.push_back(in[i]);
            continue;
        }
        const glm::vec3& prev = in[(i + n - 1) % n];
        const glm::vec3& next = in[(i + 1) % n];
        const glm::vec3 dIn = flatDir(prev, in[i]);
        const glm::vec3 dOut = flatDir(in[i], next);
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
        const float turn = std::acos(std::clamp(glm::dot(dIn, dOut), -1.0f, 1.0f));
        // Nearly straight points need no arc, and close to a U-turn tan(turn / 2) grows without
        // bound, so both kinds stay plain points.
        if (turn < glm::radians(2.0f) || turn > glm::radians(175.0f)) {
            out.push_back(in[i]);
            continue;
        }
        const float half = std::tan(turn * 0.5f);
        // Distance from the corner back to the start of the arc. The cap lets the arcs at both
        // ends of a leg use at most 0.9 of it. For a 90° turn half is 1, so radius 5.75 gives
        // reach 5.75; on 10 m legs the cap makes it 4.5, and r shrinks to match.
        const float reach = std::min(
            radius * half, 0.45f * std::min(flatLength(prev, in[i]), flatLength(in[i], next)));
        const float r = reach / half;
        const glm::vec3 a = in[i] - dIn * reach;
        const glm::vec3 b = in[i] + dOut * reach;
        // Right turn when dOut lies clockwise of dIn seen from above.
        const float side = glm::cross(dIn, dOut).y > 0.0f ? 1.0f : -1.0f;
        const glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), dIn);
        const glm::vec3 centre = a + right * (side * r);
        const glm::vec3 v0 = a - centre;
        const int steps = std::max(2, static_cast<int>(std::ceil(turn / glm::radians(10.0f))));
        for (int s = 0; s <= steps; ++s) {
            const float f = static_cast<float>(s) / static_cast<float>(steps);
            // Signed turn about the vertical axis. Heading +z and bending 90° towards +x, v0
            // starts at (-r, 0) in xz and ends at (0, r), which lands on b.
            const float phi = side * turn * f;
            const glm::vec3 v(v0.x * std::cos(phi) + v0.z * std::sin(phi), 0.0f,
                              -v0.x * std::sin(phi) + v0.z * std::cos(phi));
            out.push_back(glm::vec3(centre.x + v.x, glm::mix(a.y, b.y, f), centre.z + v.z));
        }
    }
    return out;
}

std::vector<glm::vec3> resample(const RoadParams& p, float cornerRadius) {
    std::vector<glm::vec3> pts;
    const std::vector<glm::vec3> src = roundCorners(p.waypoints, p.closed, cornerRadius);
    const size_t n = src.size();
    const size_t legs = p.closed ? n : n - 1;
    const float maxLen = std::max(p.maxSegmentLength, 0.1f);
    for (size_t i = 0; i < legs; ++i) {
        const glm::vec3 a = src[i];
        const glm::vec3 b = src[(i + 1) % n];
        // A leg writes its start but not its end, which the next leg supplies; an open road adds
        // its last point after the loop. A 5 m leg with a 2 m limit gets points at 0, 1/3 and 2/3.
        const int steps = std::max(1, static_cast<int>(std::ceil(glm::length(b - a) / maxLen)));
        for (int s = 0; s < steps; ++s) {
            pts.push_back(glm::mix(a, b, static_cast<float>(s) / static_cast<float>(steps)));
        }
    }
    if (!p.closed) pts.push_back(src.back());
    // Drop repeated points: they have no direction.
    pts.erase(std::unique(
                  pts.begin(), pts.end(),
                  [](const glm::vec3& a, const glm::vec3& b) { return flatLength(a, b) < 1e-4f; }),
              pts.end());
    // unique only compares neighbours in the list, so the pair across the closing joint is checked
    // here.
    if (p.closed && pts.size() > 1 && flatLength(pts.front(), pts.back()) < 1e-4f) pts.pop_back();
    return pts;
}

// Points with no horizontal distance between them give +z instead of a division by zero, so
// callers get a unit vector either way.
glm::vec3 flatDir(const glm::vec3& from, const glm::vec3& to) {
    glm::vec3 d(to.x - from.x, 0.0f, to.z - from.z);
    const float len = glm::length(d);
    return len > 1e-6f ? d / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

}  // namespace

Mesh makeRoad(const RoadParams& p) {
    Mesh mesh;
    if (p.waypoints.size() < 2) return mesh;
    const float outer = std::max(p.width * 0.5f, 0.05f) + std::max(p.kerbWidth, 0.0f);
    std::vector<glm::vec3> pts = resample(p, outer * 1.25f);
    if (pts.size() < 2) return mesh;
    const size_t n = pts.size();
    const bool closed = p.closed && n >= 3;

    std::vector<Sample> samples;
    float distance = 0.0f;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const bool first = i == 0, last = i + 1 == n;
        // At an open end the missing neighbour is the point itself, so its direction is a
        // placeholder that dirIn or dirOut replaces with the one real leg.
        const glm::vec3 prev = first ? (closed ? pts[n - 1] : pts[i]) : pts[i - 1];
        const glm::vec3 next = last ? (closed ? pts[0] : pts[i]) : pts[i + 1];
        const glm::vec3 dIn = flatDir(prev, pts[i]);
        const glm::vec3 dOut = flatDir(pts[i], next);
        const glm::vec3 dirIn = (first && !closed) ? dOut : dIn;
        const glm::vec3 dirOut = (last && !closed) ? dIn : dOut;
        glm::vec3 tangent = dirIn + dirOut;
        tangent = glm::length(tangent) > 1e-6f ? glm::normalize(tangent) : dirOut;
        glm::vec3 right = glm::normalize(glm::cross(up, tangent));
        // Mitre: keep the edges at full width on both legs of a bend.
        const float c = std::max(glm::dot(right, glm::normalize(glm::cross(up, dirOut))), 0.5f);
        right /= c;
        if (i > 0)
            distance += glm::length(glm::vec2(pts[i].x - pts[i - 1].x, pts[i].z - pts[i - 1].z));
        samples.push_back({pts[i], right, distance});
    }
    // The first cross-section is repeated with the full lap length, so v keeps rising over the
    // closing quads instead of running back to 0.
    if (closed) {
        samples.push_back(samples.front());
        samples.back().distance =
            distance + glm::length(glm::vec2(pts[0].x - pts[n - 1].x, pts[0].z - pts[n - 1].z));
    }

    const float hw = std::max(p.width * 0.5f, 0.05f);
    std::vector<Strip> strips;
    const float kerb = std::max(p.kerbWidth, 0.0f);
    if (kerb > 0.0f) strips.push_back({-hw - kerb, -hw, 3});
    std::vector<float> cuts{-hw};
    const float line = std::clamp(p.edgeLineWidth, 0.0f, hw * 0.4f);
    const float inset = std::clamp(p.edgeLineInset, 0.0f, hw * 0.4f);
    const float centre = std::clamp(p.centerLineWidth, 0.0f, hw * 0.2f);
    if (line > 0.0f) {
        strips.push_back({-hw, -hw + inset, 0});
        strips.push_back({-hw + inset, -hw + inset + line, 1});
        cuts.back() = -hw + inset + line;
    }
    const float innerL = cuts.back(), innerR = -innerL;
    if (centre > 0.0f) {
        strips.push_back({innerL, -centre * 0.5f, 0});
        strips.push_back({-centre * 0.5f, centre * 0.5f, 2});
        strips.push_back({centre * 0.5f, innerR, 0});
    } else {
        strips.push_back({innerL, innerR, 0});
    }
    if (line > 0.0f) {
        strips.push_back({hw - inset - line, hw - inset, 1});
        strips.push_back({hw - inset, hw, 0});
    }
    if (kerb > 0.0f) strips.push_back({hw, hw + kerb, 3});

    // Height is looked up at each corner, not on the centre line, so the strip also follows a
    // slope across the road.
    auto place = [&](const Sample& s, float across) {
        glm::vec3 q = s.point + s.right * across;
        q.y = (p.height ? p.height(q.x, q.z) : s.point.y) + p.heightOffset;
        return q;
    };
    const float dash = std::max(p.dashLength, 0.1f);
    const float stripe = std::max(p.kerbStripeLength, 0.1f);
    MeshBuilder b(mesh);
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        const Sample& s0 = samples[i];
        const Sample& s1 = samples[i + 1];
        // A segment has one colour per strip, picked at its middle, so dashes begin and end at
        // cross-sections. With 3 m dashes, mid = 1 is painted and mid = 4 is a gap.
        const float mid = (s0.distance + s1.distance) * 0.5f;
        for (const Strip& st : strips) {
            Color color = p.asphaltColor;
            if (st.kind == 1) color = p.lineColor;
            if (st.kind == 2) {
                color = static_cast<int>(std::floor(mid / dash)) % 2 == 0 ? p.lineColor
                                                                          : p.asphaltColor;
            }
            if (st.kind == 3) {
                color = static_cast<int>(std::floor(mid / stripe)) % 2 == 0 ? p.kerbColorA
                                                                            : p.kerbColorB;
            }
            const float u0 = (st.from + hw) / (2.0f * hw), u1 = (st.to + hw) / (2.0f * hw);
            const float v0 = s0.distance / (2.0f * hw), v1 = s1.distance / (2.0f * hw);
            b.quadUv(place(s0, st.from), place(s0, st.to), place(s1, st.to), place(s1, st.from),
                     {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, up, color);
        }
    }
    b.finish();
    return mesh;
}

}  // namespace engine
