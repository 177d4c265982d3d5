/*
 * Lofts the car in stages: the sections are sorted and turned into rings of points, more rings are
 * put in at panel ends and where spans are too long, and neighbouring rings are joined into faces.
 * Each face is tagged with its material part and the panel that owns it, and both ends are closed.
 * Rings share one point count and order, so point e on one joins point e on the next. Body and
 * panel builds make the same face list and differ only in what is emitted, which keeps a panel
 * matched to its hole.
 */
#include "engine/render/car_body_mesh.h"

#include "engine/render/mesh_builder.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

// Six points for the left half and six mirrored; the edge numbers in edgePart() and CarPanelCut
// depend on this count.
constexpr int kRing = 12;
// Behind a cut-out panel the body shows a dark surface this far in, m.
constexpr float kPanelInset = 0.03f;
// Cuts closer than this to a section are snapped onto it, m.
constexpr float kSnap = 1e-3f;
enum class Part { Body, Glass, Under };

// Ring points clockwise-ish around the section seen from the front, as
// (x, y). Left half first, then the right half mirrored.
std::array<glm::vec3, kRing> sectionRing(const CarSection& s, float bevel) {
    const float hw = std::max(s.width * 0.5f, 0.01f);
    const float height = std::max(s.belt - s.bottom, 0.02f);
    // At most 45% of the smaller dimension, so the bevels at the two ends of a side cannot meet: a
    // 0.6 m high side allows 0.27 m each and keeps 0.06 m flat.
    const float b = std::clamp(bevel, 0.0f, std::min(hw, height) * 0.45f);
    const float top = std::max(s.top, s.belt);
    // With top equal to belt this is 0, and the last two points of the half fall together.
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
        // The right half runs back down: point 6 mirrors point 5 and point 11 mirrors point 0, so
        // edge 5 spans the roof and edge 11 closes the underside.
        const glm::vec2& m = left[kRing / 2 - 1 - i];
        ring[kRing / 2 + i] = glm::vec3(-m.x, m.y, s.z);
    }
    return ring;
}

// Edges on the right fold onto the left, so 8 becomes 10 − 8 = 2. Edge 11 would fold to −1 and is
// therefore tested by its own number.
Part edgePart(int edge, bool cabinA, bool cabinB, const glm::vec3& normal) {
    // Edges: 0 lower bevel, 1 side, 2 shoulder, 3 side glass, 4 roof bevel,
    // 5 roof; 6..10 mirror 4..0; 11 underside.
    const int e = edge < kRing / 2 ? edge : kRing - 2 - edge;
    if (edge == kRing - 1 || e == 0) return Part::Under;
    if (e == 3) return cabinA && cabinB ? Part::Glass : Part::Body;
    // Steepness tells a windscreen from a roof. In the hatchback the roof falls 0.46 m over 0.7 m
    // ahead of the cabin, a normal z of about 0.55, so it is glass; the 0.16 m rise over 0.37 m at
    // the back gives about 0.40 and stays painted.
    if (e >= 4 && (cabinA || cabinB) && std::abs(normal.z) > 0.45f) return Part::Glass;
    return Part::Body;
}

CarSection lerpSection(const CarSection& a, const CarSection& b, float t) {
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    return {mix(a.z, b.z),     mix(a.bottom, b.bottom), mix(a.belt, b.belt),
            mix(a.top, b.top), mix(a.width, b.width),   mix(a.topWidth, b.topWidth)};
}

bool edgeInRun(int edge, const CarPanelCut& p) {
    // Negative and large edge numbers wrap into 0..11 first. A run from 10 to 1 then has first >
    // last and takes 10, 11, 0 and 1.
    const int first = ((p.firstEdge % kRing) + kRing) % kRing;
    const int last = ((p.lastEdge % kRing) + kRing) % kRing;
    return first <= last ? edge >= first && edge <= last : edge >= first || edge <= last;
}

// One ring of the split loft, with the span it belongs to for glass rules.
struct Ring {
    std::vector<glm::vec3> points;  // kRing edges split into pieces, not closed
    size_t span = 0;                // index of the section pair it starts
};

struct Face {
    // Corners go round the face: a and b on one ring, c and d on the next, with d opposite a.
    glm::vec3 a, b, c, d, outward;
    Part part;
    int owner;  // panel index or −1
};

}  // namespace

CarBodyParams hatchbackProfile() {
    CarBodyParams p;
    // Values follow CarSection's field order. Only the sections at −1.62, −1.25 and 0.25 have top
    // − belt above the default cabinHeight.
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
    // A limit of 0.01 m or less turns splitting off, which also stops a tiny value from producing
    // a huge number of faces.
    const float maxEdge = params.maxEdge > 0.01f ? params.maxEdge : 0.0f;

    std::vector<std::array<glm::vec3, kRing>> base;
    std::vector<bool> cabin;
    for (const CarSection& s : sections) {
        base.push_back(sectionRing(s, params.bevel));
        cabin.push_back(s.top - s.belt > params.cabinHeight);
    }
    // Pieces per ring edge, the same on every ring so the faces line up.
    std::array<int, kRing> pieces{};
    for (int e = 0; e < kRing; ++e) {
        float longest = 0.0f;
        for (const auto& r : base)
            longest = std::max(longest, glm::length(r[(e + 1) % kRing] - r[e]));
        // Counted from the edge's longest form on any section: 0.9 m with a 0.25 m limit gives 4
        // pieces.
        pieces[e] = maxEdge > 0 ? std::max(1, int(std::ceil(longest / maxEdge))) : 1;
    }
    std::vector<int> edgeOf;
    // Maps each point, and the piece starting at it, back to its ring edge; the order must match
    // the one in which addRing pushes points.
    for (int e = 0; e < kRing; ++e) edgeOf.insert(edgeOf.end(), size_t(pieces[e]), e);

    // Ring positions: the sections, the panels' ends, and splits in between.
    std::vector<Ring> rings;
    auto addRing = [&](const CarSection& s, size_t span) {
        const auto r = sectionRing(s, params.bevel);
        Ring ring;
        ring.span = span;
        // Only the start of each piece is stored, since its end is the next piece's start.
        for (int e = 0; e < kRing; ++e)
            for (int p = 0; p < pieces[e]; ++p)
                ring.points.push_back(r[e] + (r[(e + 1) % kRing] - r[e]) * (float(p) / pieces[e]));
        rings.push_back(std::move(ring));
    };
    for (size_t i = 0; i + 1 < sections.size(); ++i) {
        const CarSection &s0 = sections[i], &s1 = sections[i + 1];
        std::vector<float> cuts{s0.z};
        for (const CarPanelCut& p : params.panels)
            for (float z : {p.z0, p.z1})
                if (z > s0.z + kSnap && z < s1.z - kSnap) cuts.push_back(z);
        cuts.push_back(s1.z);
        std::sort(cuts.begin(), cuts.end());
        // Panels sharing an end need one ring. Two sections at the same z also leave one cut, so
        // their span adds no ring and the later section supplies the shape there.
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        const float len = std::max(s1.z - s0.z, 1e-6f);
        for (size_t c = 0; c + 1 < cuts.size(); ++c) {
            const int n =
                maxEdge > 0 ? std::max(1, int(std::ceil((cuts[c + 1] - cuts[c]) / maxEdge))) : 1;
            for (int k = 0; k < n; ++k) {
                // k / n stops short of the next cut, which opens the following piece, so no ring
                // is doubled; the last section is added after the loops.
                const float z = cuts[c] + (cuts[c + 1] - cuts[c]) * (float(k) / n);
                addRing(lerpSection(s0, s1, (z - s0.z) / len), i);
            }
        }
    }
    addRing(sections.back(), sections.size() - 1);

    auto ownerOf = [&](float z, int edge) {
        // The first panel in the list wins where panels overlap.
        for (size_t k = 0; k < params.panels.size(); ++k) {
            const CarPanelCut& p = params.panels[k];
            if (z >= p.z0 - kSnap && z <= p.z1 + kSnap && edgeInRun(edge, p)) return int(k);
        }
        return -1;
    };
    auto capOwner = [&](int end) {
        for (size_t k = 0; k < params.panels.size(); ++k)
            if (params.panels[k].cap == end) return int(k);
        return -1;
    };

    std::vector<Face> faces;
    const size_t count = edgeOf.size();
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        const Ring &ra = rings[i], &rb = rings[i + 1];
        const size_t span = ra.span;
        const CarSection& s0 = sections[span];
        const CarSection& s1 = sections[std::min(span + 1, sections.size() - 1)];
        const glm::vec3 axis(0.0f, (s0.bottom + s1.bottom + s0.top + s1.top) * 0.25f,
                             (s0.z + s1.z) * 0.5f);
        const bool cabinA = cabin[span], cabinB = cabin[std::min(span + 1, cabin.size() - 1)];
        for (size_t e = 0; e < count; ++e) {
            const size_t f = (e + 1) % count;
            const glm::vec3 &a = ra.points[e], &bb = ra.points[f], &c = rb.points[f],
                            &d = rb.points[e];
            const glm::vec3 mid = (a + bb + c + d) * 0.25f;
            // Crossing the diagonals still gives a normal when one side has shrunk to a point. The
            // sign depends on corner order, so the next line turns it away from the body's middle.
            glm::vec3 n = glm::cross(c - a, d - bb);
            if (glm::dot(n, mid - axis) < 0.0f) n = -n;
            const float len = glm::length(n);
            // Faces without area are dropped before the division, such as the roof bevel between
            // two sections whose top equals their belt.
            if (len < 1e-9f) continue;
            faces.push_back({a, bb, c, d, n / len, edgePart(edgeOf[e], cabinA, cabinB, n / len),
                             ownerOf(mid.z, edgeOf[e])});
        }
    }
    // Front and rear faces: rings shrinking to the middle.
    for (size_t end : {size_t{0}, rings.size() - 1}) {
        const glm::vec3 out(0.0f, 0.0f, end == 0 ? -1.0f : 1.0f);
        const std::vector<glm::vec3>& ring = rings[end].points;
        glm::vec3 centre(0.0f);
        float radius = 0.0f;
        for (const glm::vec3& p : ring) centre += p;
        centre /= static_cast<float>(ring.size());
        for (const glm::vec3& p : ring) radius = std::max(radius, glm::length(p - centre));
        const int levels = maxEdge > 0 ? std::max(1, int(std::ceil(radius / maxEdge))) : 1;
        const int owner = capOwner(end == 0 ? -1 : 1);
        auto at = [&](size_t e, int level) {
            // Four levels scale the ring by 1, 0.75, 0.5, 0.25 and 0. The last factor is exactly
            // 0, so the innermost corners c and d are equal, as emit's comparison needs.
            return centre + (ring[e % count] - centre) * (1.0f - float(level) / levels);
        };
        for (int l = 0; l < levels; ++l)
            for (size_t e = 0; e < count; ++e) {
                const glm::vec3 a = at(e, l), b = at(e + 1, l), c = at(e + 1, l + 1),
                                d = at(e, l + 1);
                faces.push_back({a, b, c, d, out, Part::Body, owner});
            }
    }

    const Color colors[3] = {params.bodyColor, params.windowColor, params.underColor};
    MeshBuilder b(mesh);
    const glm::vec3 o = params.panel >= 0 ? params.origin : glm::vec3(0.0f);
    // The innermost faces of an end are triangles (their last two corners meet).
    auto emit = [&b](const glm::vec3& a, const glm::vec3& bb, const glm::vec3& c,
                     const glm::vec3& d, const glm::vec3& out, const Color& col) {
        if (c == d)
            b.triangle(a, bb, c, out, col);
        else
            b.quad(a, bb, c, d, out, col);
    };
    // Parts run in the order of the Part enum, and endSubmesh() is called even when a part had no
    // faces, so submesh numbers keep their meaning.
    for (int part = 0; part < 3; ++part) {
        for (const Face& f : faces) {
            if (params.panel < 0) {
                if (f.owner < 0 && static_cast<int>(f.part) == part) {
                    emit(f.a, f.b, f.c, f.d, f.outward, colors[part]);
                } else if (f.owner >= 0 && part == static_cast<int>(Part::Under)) {
                    // The hole is backed by its own faces moved 3 cm inwards, in the under colour
                    // whatever part they had.
                    const glm::vec3 in = f.outward * kPanelInset;
                    emit(f.a - in, f.b - in, f.c - in, f.d - in, f.outward, colors[part]);
                }
            } else if (f.owner == params.panel && static_cast<int>(f.part) == part) {
                emit(f.a - o, f.b - o, f.c - o, f.d - o, f.outward, colors[part]);
                // The same corners with the normal reversed give the panel its back.
                emit(f.a - o, f.b - o, f.c - o, f.d - o, -f.outward, colors[part]);
            }
        }
        b.endSubmesh();
    }
    b.finish();
    return mesh;
}

}  // namespace engine
