/*
 * Checks the generated shapes by their geometry: makers are called with known parameters and the
 * returned triangles are measured. Three helpers carry the general rules: normals that match the
 * winding, faces that point outward, and surfaces without holes. A test applies the ones that fit
 * its shape and then compares sizes, colours and counts with its parameters.
 * expectConsistentNormals goes first because it also validates the mesh, while the other two index
 * its arrays directly. A failed ASSERT in a helper ends that helper only, and the test carries on.
 * The tests share no state, so their order is free.
 */
#include "engine/render/car_body_mesh.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/road_mesh.h"
#include "engine/render/terrain_mesh.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace engine {
namespace {

// Every triangle's winding agrees with its stored normals, which are unit.
void expectConsistentNormals(const Mesh& m) {
    // validate() returns an empty string for a sound mesh. It must pass before the loop, which
    // uses the indices without checking them.
    ASSERT_EQ(m.validate(), "");
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                        c = m.positions[m.indices[t + 2]];
        const glm::vec3 face = glm::cross(b - a, c - a);
        // The cross product's length is twice the triangle's area. A collapsed triangle has no
        // direction, and normalizing a zero vector would give NaN.
        if (glm::length(face) < 1e-9f) continue;
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 n = m.normals[m.indices[t + k]];
            ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f) << "triangle " << t / 3;
            // A dot product above 0.99 allows about 8 degrees between face and normal, so normals
            // smoothed across a sharp edge fail here.
            ASSERT_GT(glm::dot(glm::normalize(face), n), 0.99f) << "triangle " << t / 3;
        }
    }
}

// For convex shapes: every face points away from the centre.
void expectOutward(const Mesh& m, const glm::vec3& centre) {
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const glm::vec3 mid = (m.positions[m.indices[t]] + m.positions[m.indices[t + 1]] +
                               m.positions[m.indices[t + 2]]) /
                              3.0f;
        // Only the first corner's normal is looked at; expectConsistentNormals has already tied
        // the three corners to the same face.
        ASSERT_GT(glm::dot(m.normals[m.indices[t]], mid - centre), 0.0f) << "triangle " << t / 3;
    }
}

// Closed surface: every edge is shared by exactly two triangles, once in
// each direction (positions compared, since faces have their own vertices).
void expectClosed(const Mesh& m) {
    // Turns a position into text rounded to a thousandth, so corners computed separately for
    // neighbouring faces match: 0.49996 and 0.5 both become 500. Rounding to an integer also makes
    // -0 and 0 the same key.
    auto key = [&](uint32_t i) {
        const glm::vec3 p = m.positions[i] * 1000.0f;
        return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)) + "," +
               std::to_string(std::lround(p.z));
    };
    // Counts directed edges: a to b and b to a are separate entries.
    std::map<std::pair<std::string, std::string>, int> edges;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            // The modulo closes the triangle, giving the corner pairs 0-1, 1-2 and 2-0.
            const std::string a = key(m.indices[t + k]), b = key(m.indices[t + (k + 1) % 3]);
            if (a == b) continue;
            edges[{a, b}] += 1;
        }
    }
    for (const auto& [edge, count] : edges) {
        // A long edge may meet two shorter ones on the other side (T-joints
        // do not occur in these shapes), so direction counts must match.
        auto reverse = edges.find({edge.second, edge.first});
        // Neighbours with the same winding run along their shared edge in opposite directions. If
        // one triangle is flipped, both run from a to b, the reverse is missing and the edge is
        // reported as open.
        ASSERT_NE(reverse, edges.end()) << "open edge " << edge.first << " -> " << edge.second;
        EXPECT_EQ(reverse->second, count);
    }
}

TEST(MeshGenerators, BoxHasSixFacesAndExactBounds) {
    const Mesh box = makeBox({2.0f, 1.0f, 4.0f}, colorFromHex(0xff0000));
    // Four corners for each of six faces, unshared so that each face keeps its flat normal; two
    // triangles a face give 36 indices.
    EXPECT_EQ(box.positions.size(), 24u);
    EXPECT_EQ(box.indices.size(), 36u);
    EXPECT_EQ(box.bounds().min, glm::vec3(-1.0f, -0.5f, -2.0f));
    EXPECT_EQ(box.bounds().max, glm::vec3(1.0f, 0.5f, 2.0f));
    expectConsistentNormals(box);
    expectOutward(box, glm::vec3(0.0f));
    expectClosed(box);
}

TEST(MeshGenerators, RoundedBoxIsClosedConvexAndKeepsItsSize) {
    const Mesh box = makeRoundedBox({2.0f, 1.0f, 4.0f}, 0.2f, colorFromHex(0x00ff00));
    // 6 faces + 12 edges as quads, 8 corner triangles.
    EXPECT_EQ(box.indices.size(), (18u * 2u + 8u) * 3u);
    // The rounding has to be cut out of the given size, not added around it: with a radius of 0.2
    // the box still measures 2 by 1 by 4.
    EXPECT_NEAR(box.bounds().size().x, 2.0f, 1e-5f);
    EXPECT_NEAR(box.bounds().size().y, 1.0f, 1e-5f);
    EXPECT_NEAR(box.bounds().size().z, 4.0f, 1e-5f);
    expectConsistentNormals(box);
    expectOutward(box, glm::vec3(0.0f));
    expectClosed(box);
}

TEST(MeshGenerators, WheelLiesAlongXWithRimColour) {
    WheelParams p;
    // A multiple of four, so that a ring with a corner on the y axis has one on the z axis too and
    // both bounds reach the radius. With 10 segments one of them would stop at cos(18°), about
    // 0.95 of it.
    p.segments = 12;
    const Mesh wheel = makeWheel(p);
    expectConsistentNormals(wheel);
    expectClosed(wheel);
    EXPECT_NEAR(wheel.bounds().size().x, p.width, 1e-5f);
    EXPECT_NEAR(wheel.bounds().max.y, p.radius, 1e-3f);
    EXPECT_NEAR(wheel.bounds().max.z, p.radius, 1e-3f);
    int rim = 0;
    for (const Color& c : wheel.colors) rim += c == p.rimColor;
    EXPECT_GT(rim, 0);
    // Tread and sidewalls face away from the axle.
    for (size_t t = 0; t < wheel.indices.size(); t += 3) {
        const uint32_t i = wheel.indices[t];
        // The first corner's colour decides whether the triangle belongs to the tyre; the others
        // are not held to this rule.
        if (wheel.colors[i] != p.tyreColor) continue;
        const glm::vec3 mid = (wheel.positions[i] + wheel.positions[wheel.indices[t + 1]] +
                               wheel.positions[wheel.indices[t + 2]]) /
                              3.0f;
        // Measured from the origin: a tread face passes by its radial part, a sidewall by its
        // share along x.
        EXPECT_GT(glm::dot(wheel.normals[i], mid), 0.0f);
    }
}

TEST(MeshGenerators, CylinderConeTreeAndRockAreClosed) {
    const Mesh cyl = makeCylinder(0.5f, 2.0f, 9, colorFromHex(0x888888));
    expectConsistentNormals(cyl);
    // The cylinder stands on the ground, so its centre is at half its height of 2.
    expectOutward(cyl, {0.0f, 1.0f, 0.0f});
    expectClosed(cyl);
    // Each of the 9 segments has two side triangles and one in each cap, 36 triangles or 108
    // indices.
    EXPECT_EQ(cyl.indices.size(), 9u * 4u * 3u);
    const Mesh cone = makeCone(1.0f, 2.0f, 7, colorFromHex(0x888888));
    expectConsistentNormals(cone);
    expectClosed(cone);
    const Mesh tree = makeTree({});
    expectConsistentNormals(tree);
    EXPECT_NEAR(tree.bounds().max.y, TreeParams{}.height, 1e-4f);
    // The foot is at zero, so a tree placed at ground height stands on the ground.
    EXPECT_NEAR(tree.bounds().min.y, 0.0f, 1e-4f);
    const Mesh rockA = makeRock(1.0f, 1, colorFromHex(0x777777));
    const Mesh rockB = makeRock(1.0f, 2, colorFromHex(0x777777));
    expectConsistentNormals(rockA);
    expectClosed(rockA);
    EXPECT_NE(rockA.positions, rockB.positions) << "seeds should give different rocks";
}

TEST(MeshGenerators, CarBodyFollowsProfileWithGlassAndParts) {
    CarBodyParams p = hatchbackProfile();
    const Mesh body = makeCarBody(p);
    expectConsistentNormals(body);
    expectClosed(body);
    // The parts are told apart by index: 0 is the paint, 1 the glass and 2 the dark remainder.
    ASSERT_EQ(body.submeshCount(), 3u);
    for (uint32_t s = 0; s < 3; ++s) EXPECT_GT(body.submesh(s).indexCount, 0u) << "part " << s;
    const Aabb b = body.bounds();
    // These limits are hatchbackProfile()'s own measures: 4 long, 1.42 high and 1.76 wide. They
    // change with that profile.
    EXPECT_NEAR(b.min.z, -2.0f, 1e-5f);
    EXPECT_NEAR(b.max.z, 2.0f, 1e-5f);
    EXPECT_NEAR(b.max.y, 1.42f, 1e-5f);
    EXPECT_NEAR(b.size().x, 1.76f, 1e-5f);
    // Glass faces all sit above the beltline and include a windscreen
    // leaning back (facing forward and up).
    bool windscreen = false;
    const Submesh glass = body.submesh(1);
    for (uint32_t i = glass.indexStart; i < glass.indexStart + glass.indexCount; ++i) {
        const uint32_t v = body.indices[i];
        EXPECT_GT(body.positions[v].y, 0.85f);
        EXPECT_EQ(body.colors[v], p.windowColor);
        // The front is towards +z. A pane leaning back at 45 degrees has about 0.71 in both parts
        // and counts; an upright side window or a level roof does not.
        if (body.normals[v].z > 0.4f && body.normals[v].y > 0.4f) windscreen = true;
    }
    EXPECT_TRUE(windscreen);
    // Parameters change the shape: a lower roof gives a lower car.
    for (CarSection& s : p.sections) s.top = std::min(s.top, 1.2f);
    EXPECT_NEAR(makeCarBody(p).bounds().max.y, 1.2f, 1e-5f);
    // Default parameters must give an empty mesh, not a failure.
    EXPECT_TRUE(makeCarBody(CarBodyParams{}).positions.empty());
}

TEST(MeshGenerators, CarBodySplitsForDentsAndCutsPanelsThatFitBack) {
    CarBodyParams p = hatchbackProfile();
    p.maxEdge = 0.12f;
    const Mesh fine = makeCarBody(p);
    expectConsistentNormals(fine);
    expectClosed(fine);
    EXPECT_GT(fine.positions.size(), 20 * makeCarBody(hatchbackProfile()).positions.size());
    // No face edge is much longer than asked (a quad's diagonal at most).
    for (size_t i = 0; i < fine.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 a = fine.positions[fine.indices[i + k]];
            const glm::vec3 b = fine.positions[fine.indices[i + (k + 1) % 3]];
            // The limit is 0.21, while the diagonal of a 0.12 square is about 0.17, which leaves
            // room for cells that are not quite square.
            ASSERT_LT(glm::length(a - b), 0.12f * 1.5f + 0.03f);
        }
    // A bonnet and a front bumper cut out: the body loses their faces, the
    // panels carry them (both sides), shifted by their origin.
    p.panels = {{0.95f, 2.0f, 3, 7, 0}, {1.7f, 2.0f, 8, 2, 1}};
    const Mesh cut = makeCarBody(p);
    size_t panelPaint = 0;
    for (int k = 0; k < 2; ++k) {
        // A copy of the same parameters, cuts included; `panel` then picks which of the cut pieces
        // is built instead of the body.
        CarBodyParams q = p;
        q.panel = k;
        q.origin = glm::vec3(0, 0.5f, 1.5f);
        const Mesh panel = makeCarBody(q);
        ASSERT_GT(panel.submesh(0).indexCount, 0u) << "panel " << k;
        // Halved because a panel carries its faces on both sides, while the uncut body counts them
        // once.
        panelPaint += panel.submesh(0).indexCount / 2;
        const Aabb b = panel.bounds();
        // With the origin at z 1.5 the nose at 2.0 lands on 0.5, so a panel must begin behind
        // that. The lower limit of -0.7 is z 0.8 on the car.
        EXPECT_LT(b.min.z, 0.5f + 1e-4f) << "panel " << k;
        EXPECT_GT(b.min.z, 0.5f - 1.2f) << "panel " << k;
    }
    // Paint left on the body plus one side of the panels must equal the uncut paint, so no face is
    // lost or counted twice.
    EXPECT_EQ(cut.submesh(0).indexCount + panelPaint, fine.submesh(0).indexCount);
    // Behind the panels the body shows its dark inner surface.
    EXPECT_GT(cut.submesh(2).indexCount, fine.submesh(2).indexCount);
    EXPECT_LT(cut.bounds().max.z, fine.bounds().max.z - 1e-3f);  // the nose went with the bumper
}

// Distance in the ground plane; height is ignored. A closed line gets one more leg from the last
// point back to the first. Neighbouring points must differ, since t is divided by the leg's
// squared length.
float distanceToPolyline(const glm::vec3& q, const std::vector<glm::vec3>& pts, bool closed) {
    float best = 1e30f;
    const size_t legs = closed ? pts.size() : pts.size() - 1;
    for (size_t i = 0; i < legs; ++i) {
        const glm::vec2 a(pts[i].x, pts[i].z),
            b(pts[(i + 1) % pts.size()].x, pts[(i + 1) % pts.size()].z);
        const glm::vec2 p(q.x, q.z);
        // Clamping keeps the nearest point on the leg. For a leg from (0, 0) to (0, 50) and a
        // point at (3, 60), t is 1.2 and becomes 1, so the distance is about 10.4, to the end
        // point.
        const float t = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
        best = std::min(best, glm::length(p - (a + (b - a) * t)));
    }
    return best;
}

TEST(MeshGenerators, RoadFollowsWaypointsAtItsWidth) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> waypoints;
        bool closed;
        // Must be the largest change of heading in the case, as the allowed corner cut is worked
        // out from it. In the loop, the heading at (30, -20) goes from -33.7 to 33.7 degrees,
        // which makes 67.4.
        float sharpestTurn;  // degrees
    };
    const Case cases[] = {
        {"straight", {{0, 0, 0}, {0, 0, 50}}, false, 0.0f},
        {"bend", {{0, 0, 0}, {0, 0, 30}, {20, 0, 50}, {50, 0, 55}}, false, 45.0f},
        {"loop",
         {{0, 0, 0},
          {30, 0, -20},
          {60, 0, 0},
          {80, 0, 30},
          {60, 0, 60},
          {30, 0, 80},
          {0, 0, 60},
          {-20, 0, 30}},
         true,
         67.4f},
    };
    for (const Case& c : cases) {
        RoadParams p;
        p.waypoints = c.waypoints;
        p.closed = c.closed;
        // Slopes both ways, but by no more than about 0.21, which keeps the normals' y near 0.98
        // and above the 0.9 asked for below.
        p.height = [](float x, float z) { return 0.05f * x + 2.0f * std::sin(z * 0.1f); };
        const Mesh road = makeRoad(p);
        ASSERT_FALSE(road.positions.empty()) << c.name;
        expectConsistentNormals(road);
        const float outer = p.width * 0.5f + p.kerbWidth;
        // Corners are rounded with a radius of 1.25 × outer, which cuts
        // inside the corner point by r·(1/cos(turn/2) − 1).
        const float cut =
            1.25f * outer * (1.0f / std::cos(glm::radians(c.sharpestTurn) * 0.5f) - 1.0f);
        float widest = 0.0f;
        for (const glm::vec3& v : road.positions) {
            const float d = distanceToPolyline(v, c.waypoints, c.closed);
            // On the straight the cut is zero; a 45 degree turn adds about a tenth of `outer`, the
            // loop's sharpest about a quarter.
            EXPECT_LE(d, outer + cut + 0.02f) << c.name;
            widest = std::max(widest, d);
            EXPECT_NEAR(v.y, p.height(v.x, v.z) + p.heightOffset, 1e-4f) << c.name;
        }
        // The limit above would also pass a strip that is too narrow, so the widest vertex is
        // checked from the other side.
        EXPECT_GE(widest, outer - 1e-3f) << c.name << ": the strip reaches its full width";
        for (const glm::vec3& n : road.normals) EXPECT_GT(n.y, 0.9f) << c.name;
        // Kerbs alternate their two colours.
        int a = 0, b = 0;
        for (const Color& col : road.colors) {
            a += col == p.kerbColorA;
            b += col == p.kerbColorB;
        }
        EXPECT_GT(a, 0) << c.name;
        EXPECT_GT(b, 0) << c.name;
    }
    RoadParams empty;
    empty.waypoints = {{0, 0, 0}};
    // A single waypoint has no direction to follow and gives an empty mesh.
    EXPECT_TRUE(makeRoad(empty).positions.empty());
}

TEST(MeshGenerators, TerrainMatchesHeightmapAndPaintsLayers) {
    auto height = [](float x, float z) { return std::sin(x * 0.2f) * 2.0f + z * 0.1f; };
    const Heightmap hm = Heightmap::fromFunction(10, 8, 2.0f, {-10.0f, 0.0f, -8.0f}, height);
    TerrainParams p;
    // Without jitter the painted colours equal the layer colours exactly, which the counts below
    // compare with ==.
    p.shadeJitter = 0.0f;
    p.layerWeights = [](const glm::vec3& pos, const glm::vec3&) {
        return pos.x < 0.0f ? glm::vec4(1, 0, 0, 0) : glm::vec4(0, 1, 0, 0);
    };
    const Mesh t = makeTerrain(hm, p);
    // Each of the 80 cells has two triangles with three vertices of their own, 480 in all.
    EXPECT_EQ(t.positions.size(), 10u * 8u * 6u);
    expectConsistentNormals(t);
    for (const glm::vec3& n : t.normals) EXPECT_GT(n.y, 0.0f);
    for (size_t i = 0; i < t.positions.size(); ++i) {
        const glm::vec3& v = t.positions[i];
        EXPECT_NEAR(v.y, height(v.x, v.z), 1e-4f);
        EXPECT_NEAR(hm.heightAt(v.x, v.z), v.y, 1e-4f);
    }
    EXPECT_NEAR(t.bounds().min.x, -10.0f, 1e-5f);
    EXPECT_NEAR(t.bounds().max.z, 8.0f, 1e-5f);
    int grass = 0, sand = 0;
    for (const Color& c : t.colors) {
        grass += c == p.layerColors[0];
        sand += c == p.layerColors[1];
    }
    EXPECT_GT(grass, 0);
    EXPECT_GT(sand, 0);
    // Between samples the height lies on the mesh's triangles.
    const float mid = hm.heightAt(-9.0f, -7.5f);
    // The point lies halfway along x and a quarter along z in the first cell, inside the triangle
    // of these three samples, so its height cannot be below the lowest of them.
    EXPECT_GT(mid, std::min({hm.at(0, 0), hm.at(1, 0), hm.at(1, 1)}) - 1e-4f);
    EXPECT_TRUE(makeTerrain(Heightmap{}, p).positions.empty());
}

}  // namespace
}  // namespace engine
