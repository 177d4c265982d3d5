#include "engine/render/car_body_mesh.h"

#include "engine/render/mesh_builder.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>

namespace engine {
namespace {

constexpr int kRing = 12;
enum class Part { Body, Glass, Under };

// Ring points clockwise-ish around the section seen from the front, as
// (x, y). Left half first, then the right half mirrored.
std::array<glm::vec3, kRing> sectionRing(const CarSection& s, float bevel) {
    const float hw = std::max(s.width * 0.5f, 0.01f);
    const float height = std::max(s.belt - s.bottom, 0.02f);
    const float b = std::clamp(bevel, 0.0f, std::min(hw, height) * 0.45f);
    const float top = std::max(s.top, s.belt);
    const float bt = std::min(b, (top - s.belt) * 0.5f);
    const float htw = std::clamp(s.topWidth * 0.5f, bt + 0.01f, hw - b);
    const float belt = s.bottom + height;
    const std::array<glm::vec2, kRing / 2> left{{{-(hw - b), s.bottom},
                                                 {-hw, s.bottom + b},
                                                 {-hw, belt - b},
                                                 {-(hw - b), belt},
                                                 {-htw, top - bt},
                                                 {-(htw - bt), top}}};
    std::array<glm::vec3, kRing> ring{};
    for (int i = 0; i < kRing / 2; ++i) {
        ring[i] = glm::vec3(left[i], s.z);
        const glm::vec2& m = left[kRing / 2 - 1 - i];
        ring[kRing / 2 + i] = glm::vec3(-m.x, m.y, s.z);
    }
    return ring;
}

Part edgePart(int edge, bool cabinA, bool cabinB, const glm::vec3& normal) {
    // Edges: 0 lower bevel, 1 side, 2 shoulder, 3 side glass, 4 roof bevel,
    // 5 roof; 6..10 mirror 4..0; 11 underside.
    const int e = edge < kRing / 2 ? edge : kRing - 2 - edge;
    if (edge == kRing - 1 || e == 0) return Part::Under;
    if (e == 3) return cabinA && cabinB ? Part::Glass : Part::Body;
    if (e >= 4 && (cabinA || cabinB) && std::abs(normal.z) > 0.45f) return Part::Glass;
    return Part::Body;
}

}  // namespace

CarBodyParams hatchbackProfile() {
    CarBodyParams p;
    p.sections = {
        {-2.0f, 0.32f, 0.86f, 0.86f, 1.62f, 1.3f},   {-1.86f, 0.24f, 1.0f, 1.0f, 1.74f, 1.5f},
        {-1.62f, 0.22f, 1.02f, 1.26f, 1.76f, 1.34f}, {-1.25f, 0.22f, 1.02f, 1.42f, 1.76f, 1.26f},
        {0.25f, 0.22f, 1.0f, 1.42f, 1.76f, 1.26f},   {0.95f, 0.22f, 0.93f, 0.96f, 1.76f, 1.48f},
        {1.7f, 0.25f, 0.82f, 0.82f, 1.72f, 1.44f},   {2.0f, 0.32f, 0.64f, 0.64f, 1.6f, 1.3f},
    };
    return p;
}

Mesh makeCarBody(const CarBodyParams& params) {
    std::vector<CarSection> sections = params.sections;
    std::stable_sort(sections.begin(), sections.end(),
                     [](const CarSection& a, const CarSection& b) { return a.z < b.z; });
    Mesh mesh;
    if (sections.size() < 2) return mesh;

    std::vector<std::array<glm::vec3, kRing>> rings;
    std::vector<bool> cabin;
    for (const CarSection& s : sections) {
        rings.push_back(sectionRing(s, params.bevel));
        cabin.push_back(s.top - s.belt > params.cabinHeight);
    }
    const Color colors[3] = {params.bodyColor, params.windowColor, params.underColor};

    MeshBuilder b(mesh);
    for (int part = 0; part < 3; ++part) {
        for (size_t i = 0; i + 1 < rings.size(); ++i) {
            const CarSection& s0 = sections[i];
            const CarSection& s1 = sections[i + 1];
            const glm::vec3 axis(0.0f, (s0.bottom + s1.bottom + s0.top + s1.top) * 0.25f,
                                 (s0.z + s1.z) * 0.5f);
            for (int e = 0; e < kRing; ++e) {
                const int f = (e + 1) % kRing;
                const glm::vec3 &a = rings[i][e], &bb = rings[i][f], &c = rings[i + 1][f],
                                &d = rings[i + 1][e];
                const glm::vec3 mid = (a + bb + c + d) * 0.25f;
                glm::vec3 n = glm::cross(c - a, d - bb);
                if (glm::dot(n, mid - axis) < 0.0f) n = -n;
                const float len = glm::length(n);
                if (len < 1e-9f) continue;
                if (static_cast<int>(edgePart(e, cabin[i], cabin[i + 1], n / len)) != part) {
                    continue;
                }
                b.quad(a, bb, c, d, mid - axis, colors[part]);
            }
        }
        if (part == 0) {
            // Front and rear faces, fanned from the section's middle.
            for (size_t end : {size_t{0}, rings.size() - 1}) {
                const glm::vec3 out(0.0f, 0.0f, end == 0 ? -1.0f : 1.0f);
                glm::vec3 centre(0.0f);
                for (const glm::vec3& p : rings[end]) centre += p;
                centre /= static_cast<float>(kRing);
                for (int e = 0; e < kRing; ++e) {
                    b.triangle(centre, rings[end][e], rings[end][(e + 1) % kRing], out, colors[0]);
                }
            }
        }
        b.endSubmesh();
    }
    b.finish();
    return mesh;
}

}  // namespace engine
