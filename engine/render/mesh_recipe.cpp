/*
 * Makes a mesh from named parameters: the generator string picks the branch, and check() refuses
 * bad input before any geometry is made. Terrain takes two steps, as buildHeights() fills a height
 * grid that buildMesh() then turns into triangles, and roads and scattered parts read that grid
 * from their ground asset. Ground height is a function of position, distance to the path and,
 * where the path has heights or a shore, road height and side. The same recipe over the same
 * heights must give the same arrays, because a mesh whose arrays were let go is made again from
 * them.
 */
#include "engine/render/mesh_recipe.h"

#include "engine/core/noise.h"
#include "engine/core/random.h"
#include "engine/core/reflect.h"
#include "engine/render/car_body_mesh.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/path_distance_index.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/road_mesh.h"
#include "engine/render/terrain_mesh.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

namespace engine {
namespace {

constexpr float kMaxMeshSize = 10000;    // m
constexpr float kShoulderInner = 8.5f;   // m from the road's centre: sand
constexpr float kShoulderOuter = 11.0f;  // m: a sandy fringe up to here
constexpr float kIndexMargin = 1.0f;     // m past the distance that still matters
// Away from a climbing road the ground settles to a mean of its heights,
// every few path points, weighted 1 / (d² + kSlopeSoftening)²: smooth, and
// led by the nearest stretches.
constexpr size_t kSlopeStride = 5;
// A level's ground has tens of thousands of samples; a thread for fewer
// than this many costs more than it saves.
constexpr size_t kSamplesPerThread = 8192;
constexpr size_t kMaxHeightThreads = 4;
constexpr float kSlopeSoftening = 25.0f;  // m²

// Appends `part` to `out`, moved by `model`, as one more piece of a single part.
void appendMesh(Mesh& out, const Mesh& part, const glm::mat4& model) {
    const auto base = static_cast<uint32_t>(out.positions.size());
    // The inverse transpose keeps normals at right angles to their faces when the scale is uneven;
    // normalizing then removes the change in length.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    // Parts without colours get white and parts without uvs get zeros, since optional arrays must
    // hold one entry per vertex once they are not empty.
    const bool colours = !part.colors.empty();
    for (size_t i = 0; i < part.positions.size(); ++i) {
        out.positions.push_back(glm::vec3(model * glm::vec4(part.positions[i], 1.0f)));
        out.normals.push_back(glm::normalize(normalMatrix * part.normals[i]));
        out.colors.push_back(colours ? part.colors[i] : Color::white());
        out.uvs.push_back(part.uvs.empty() ? glm::vec2(0.0f) : part.uvs[i]);
    }
    // Indices count from the part's own first vertex: with 24 vertices already in `out`, index 3
    // becomes 27.
    for (uint32_t index : part.indices) out.indices.push_back(base + index);
}

// Eases from 0 to 1 with no slope at either end, so blended ground shows no crease: 0.25 gives
// 0.156, 0.5 gives 0.5. Input outside 0..1 is clamped.
float smooth01(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

void CarSectionRecord::reflect(Reflector& r) {
    r("z", z)("bottom", bottom)("belt", belt)("top", top)("width", width)("topWidth", topWidth);
}

void CarPanelRecord::reflect(Reflector& r) {
    r("z0", z0)("z1", z1)("firstEdge", firstEdge)("lastEdge", lastEdge)("cap", cap);
}

void MeshRecipe::reflect(Reflector& r) {
    r("generator", generator);
    // Sizes and counts set how much geometry is made: a file may not ask for
    // gigabytes of it.
    r("size", size, 0.0f, kMaxMeshSize);
    r("bevel", bevel, 0.0f, kMaxMeshSize);
    r("radius", radius, 0.0f, kMaxMeshSize);
    r("height", height, -kMaxMeshSize, kMaxMeshSize);
    r("width", width, 0.0f, kMaxMeshSize);
    r("segments", segments, 0, 512);
    r("tiers", tiers, 0, 64);
    r("seed", seed)("rimRadius", rimRadius);
    r("color", color)("accentColor", accentColor)("underColor", underColor);
    r("sections", sections)("maxEdge", maxEdge)("panels", panels)("panel", panel);
    r("cells", cells)("cellSize", cellSize)("origin", origin)("hillHeight", hillHeight);
    r("hillSize", hillSize)("swell", swell)("path", path)("closed", closed);
    r("flatWidth", flatWidth)("layerColors", layerColors)("kerbWidth", kerbWidth);
    r("heightOffset", heightOffset, -1.0f, 1.0f);
    r("pathHeights", pathHeights);
    r("shoreSide", shoreSide, -1, 1)("shoreDistance", shoreDistance, 0.0f, kMaxMeshSize);
    r("shoreWidth", shoreWidth, 0.0f, kMaxMeshSize)("shoreDepth", shoreDepth, 0.0f, kMaxMeshSize);
    r("ground", ground)("lines", lines);
    r("parts", parts)("areaMin", areaMin)("areaMax", areaMax);
    r("count", count, 0, 20000);
    r("avoid", avoid)("clearance", clearance)("scaleMin", scaleMin)("scaleMax", scaleMax);
    r("within", within, 0.0f, kMaxMeshSize)("above", above);
}

// Measured in the ground plane, heights ignored. The point is projected onto each leg and t is
// clamped to its ends: for a leg from (0, 0) to (10, 0) and the point (12, 3), t is 1.2, clamped
// to 1, and the distance is about 3.6. An empty path counts as very far away, which leaves the
// hills at full height.
float distanceToPath(const std::vector<Vec3>& path, bool closed, float x, float z) {
    if (path.empty()) return 1e9f;
    const glm::vec2 p(x, z);
    float best = glm::length(p - glm::vec2(path[0].x, path[0].z));
    // A closed path has one more leg, from the last point back to the first, which the modulo
    // below supplies.
    const size_t legs = closed ? path.size() : path.size() - 1;
    for (size_t i = 0; i < legs; ++i) {
        const glm::vec2 a(path[i].x, path[i].z);
        const glm::vec2 b(path[(i + 1) % path.size()].x, path[(i + 1) % path.size()].z);
        const glm::vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        // Two equal points in a row make a leg of no length, which is treated as a point instead
        // of dividing by zero.
        const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::length(p - (a + ab * t)));
    }
    return best;
}

// Plain ground needs only the distance. Path heights or a shore also need the road's height and
// side, and then an index is built on every call, so code that samples many points should share
// one as buildHeights() does.
float MeshRecipe::terrainHeight(float x, float z) const {
    if (!pathHeights && shoreSide == 0)
        return terrainHeight(x, z, distanceToPath(path, closed, x, z));
    const PathDistanceIndex road(path, closed, terrainReach() + kIndexMargin);
    return terrainHeight(x, z, road);
}

// The distance by which both the leveling and the shore's fall are complete. With flatWidth 20,
// shoreDistance 40 and shoreWidth 25 it is the larger of 30 and 65.
float MeshRecipe::terrainReach() const {
    const float shore = shoreSide != 0 ? shoreDistance + shoreWidth : 0.0f;
    return std::max(terrainLevelReach(), shore);
}

float MeshRecipe::terrainHeight(float x, float z, const PathDistanceIndex& road) const {
    float roadHeight = 0.0f;
    int side = 0;
    // Fills roadHeight and side as well as returning the distance.
    const float d = road.distance(x, z, roadHeight, side);
    // Past the index's reach the side is that of the nearest leg of a coarse
    // copy of the path (the fall is complete there, only the side matters).
    if (shoreSide != 0 && d >= terrainReach()) side = coarseSide(x, z);
    const float slope = pathHeights ? terrainSlopeHeight(x, z) : 0.0f;
    // Without pathHeights the path's y values must not lift the ground, so whatever the index
    // reported is dropped.
    if (!pathHeights) roadHeight = 0.0f;
    if (shoreSide == 0 || side != shoreSide) return terrainHeight(x, z, d, roadHeight, slope);
    // On the sea's side no hills: the ground sinks to the shore's depth below
    // the slope.
    const float away = smooth01((d - flatWidth * 0.5f) / std::max(flatWidth, 1.0f));
    // Moves from the road's height to the slope's as away goes from 0 to 1: road 12, slope 8 and
    // away 0.5 give 10, plus the swell.
    const float land = terrainSwell(x, z) + roadHeight + (slope - roadHeight) * away;
    // With land at 10, slope 8 and shoreDepth 5 the ground sinks towards 3, and halfway down the
    // shore it is at 6.5.
    return land + (slope - shoreDepth - land) * terrainShore(d, side);
}

int MeshRecipe::coarseSide(float x, float z) const {
    float best = 1e30f;
    int side = 0;
    // Each coarse leg joins points kSlopeStride apart, and the last is cut short at the path's
    // end. A path of fewer than two points has no legs and gives side 0, which matches neither
    // shore.
    for (size_t i = 0; i + 1 < path.size(); i += kSlopeStride) {
        const size_t j = std::min(i + kSlopeStride, path.size() - 1);
        const glm::vec2 a(path[i].x, path[i].z), b(path[j].x, path[j].z);
        const glm::vec2 p(x, z), ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const glm::vec2 off = p - (a + ab * t);
        // Squared distances are enough to find the nearest leg and spare a square root.
        const float d2 = glm::dot(off, off);
        if (d2 < best) {
            best = d2;
            // The sign of the 2D cross product tells the sides apart: for a leg running towards
            // +z, points at larger x are on side 1 and the others on side -1.
            side = ab.x * (p.y - a.y) - ab.y * (p.x - a.x) < 0.0f ? 1 : -1;
        }
    }
    return side;
}

// How far the shore's fall has gone, 0 to 1, and 0 on the landward side. With shoreDistance 40 and
// shoreWidth 20, a point 50 m from the path is halfway, at 0.5. The width is taken as at least 1 m
// to keep the division sound.
float MeshRecipe::terrainShore(float d, int side) const {
    if (shoreSide == 0 || side != shoreSide) return 0.0f;
    return smooth01((d - shoreDistance) / std::max(shoreWidth, 1.0f));
}

float MeshRecipe::terrainSlopeHeight(float x, float z) const {
    float sum = 0.0f, weights = 0.0f;
    for (size_t i = 0; i < path.size(); i += kSlopeStride) {
        const float dx = x - path[i].x, dz = z - path[i].z;
        // The softening bounds the weight of a point right underfoot. Sampled points 0 m and 10 m
        // away weigh 1/625 and 1/15625, or 25 to 1, so heights 10 and 36 there average to 11.
        const float soft = dx * dx + dz * dz + kSlopeSoftening;
        const float w = 1.0f / (soft * soft);
        sum += w * path[i].y;
        weights += w;
    }
    return weights > 0.0f ? sum / weights : 0.0f;
}

// Where `away` in the height functions reaches 1: half the flat width plus the width of the rise.
// With flatWidth 20 that is 10 + 20 = 30 m. A change to that formula must be made here too, or the
// index will stop short of legs that still matter.
float MeshRecipe::terrainLevelReach() const {
    return std::max(flatWidth * 0.5f + std::max(flatWidth, 1.0f), 0.0f);
}

// Long, low waves of at most `swell` metres either way. They depend on position alone and are not
// faded near the road, unlike the hills.
float MeshRecipe::terrainSwell(float x, float z) const {
    return swell * std::sin(x * 0.021f + 0.7f) * std::cos(z * 0.017f);
}

float MeshRecipe::terrainHeight(float x, float z, float d) const {
    const float s = std::max(hillSize, 1.0f);
    const float gentle = terrainSwell(x, z);
    // Shifts the noise along x so that seeds give different hills: seed 3 moves it by 39.3. The
    // remainder keeps the shift small enough for float precision, so seeds 0 and 997 share their
    // hills.
    const float off = static_cast<float>(seed % 997) * 13.1f;
    // A broad layer of noise plus a finer one at 0.35 of its size and strength. The -0.25 pushes
    // part of the ground below zero, where the clamp below leaves it without hills.
    const float hills =
        hillHeight * (noise::perlin(x / s + off, z / s) * 1.4f - 0.25f +
                      0.35f * noise::perlin(x / (s * 0.35f) + off, z / (s * 0.35f) + 5.3f));
    // Level ground along the road, rising into the hills past its shoulders.
    const float away = smooth01((d - flatWidth * 0.5f) / std::max(flatWidth, 1.0f));
    return gentle + std::max(hills, 0.0f) * away;
}

// With roadHeight and slopeHeight both 0 this equals the plain height, which is how ground with a
// shore but no path heights gets its landward side.
float MeshRecipe::terrainHeight(float x, float z, float d, float roadHeight,
                                float slopeHeight) const {
    // Level with the road along it, settling to the slope's height where the
    // hills begin.
    const float away = smooth01((d - flatWidth * 0.5f) / std::max(flatWidth, 1.0f));
    return terrainHeight(x, z, d) + roadHeight + (slopeHeight - roadHeight) * away;
}

std::string MeshRecipe::check() const {
    if (generator == "terrain") {
        // The cell counts are stored as floats and cut to whole numbers here, so 0.9 becomes 0 and
        // is refused.
        const int cx = static_cast<int>(cells.x), cz = static_cast<int>(cells.y);
        if (cx < 1 || cz < 1 || cx > 1024 || cz > 1024 || cellSize <= 0.0f)
            return "terrain needs 1..1024 cells each way and a positive cell size";
    } else if (generator == "road") {
        if (path.size() < 2) return "a road needs at least two path points";
    } else if (generator == "scatter") {
        if (parts.empty()) return "scatter needs at least one part";
        for (const auto& part : parts)
            if (!part) return "a scatter part is missing";
        if (count < 0 || count > 20000) return "scatter count must be 0..20000";
    } else if (generator != "box" && generator != "roundedBox" && generator != "cylinder" &&
               generator != "cone" && generator != "wheel" && generator != "tree" &&
               generator != "rock" && generator != "carBody") {
        return "unknown generator \"" + generator +
               "\" (expected box, roundedBox, cylinder, cone, wheel, tree, rock, carBody, "
               "terrain, road or scatter)";
    }
    return {};
}

void MeshRecipe::buildHeights(Heightmap& heightmap) const {
    if (generator != "terrain") return;
    const int cx = static_cast<int>(cells.x), cz = static_cast<int>(cells.y);
    // Past the reach the leveling is done, so nearer legs are all the index
    // need find (the extra metre keeps rounding at the edge from mattering).
    const PathDistanceIndex road(path, closed, terrainReach() + kIndexMargin);
    // The grid of Heightmap::fromFunction, its rows shared out among a few
    // threads: every sample is its own pure sum, so the heights are the same
    // bits however the rows fall.
    heightmap = Heightmap::fromFunction(cx, cz, cellSize, origin, nullptr);
    // Heights sit at the cell corners, so 4 cells across need 5 samples.
    const int columns = heightmap.cellsX + 1, rows = heightmap.cellsZ + 1;
    const auto fillRows = [&](int first, int last) {
        for (int z = first; z < last; ++z) {
            for (int x = 0; x < columns; ++x) {
                const float wx = origin.x + static_cast<float>(x) * cellSize;
                const float wz = origin.z + static_cast<float>(z) * cellSize;
                // Rows lie one after another. Each thread writes only its own rows and reads
                // shared data that stays unchanged, so no lock is needed.
                heightmap.heights[static_cast<size_t>(z) * columns + x] =
                    !pathHeights && shoreSide == 0 ? terrainHeight(wx, wz, road.distance(wx, wz))
                                                   : terrainHeight(wx, wz, road);
            }
        }
    };
    const size_t samples = static_cast<size_t>(columns) * rows;
    // A grid of 129 x 129 samples is 16641, enough for two threads; 513 x 513 would allow 32 and
    // is held to kMaxHeightThreads. The inner max covers hardware_concurrency() returning 0 when
    // it cannot tell.
    const int threads = samples < kSamplesPerThread
                            ? 1
                            : static_cast<int>(std::min<size_t>(
                                  {samples / kSamplesPerThread, kMaxHeightThreads,
                                   std::max(1u, std::thread::hardware_concurrency())}));
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(threads - 1));
    // Rounded up so that no row is left over: 129 rows on 4 threads give bands of 33, 33, 33 and
    // 30. The min calls cut the last bands off at the grid's end.
    const int band = (rows + threads - 1) / threads;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(fillRows, std::min(rows, t * band), std::min(rows, (t + 1) * band));
    // The calling thread fills the first band itself, which is why one helper fewer is started.
    fillRows(0, std::min(rows, band));
    // The helpers use locals of this function by reference, the index among them, so they must all
    // end before it returns.
    for (std::thread& h : helpers) h.join();
}

std::string MeshRecipe::build(Mesh& out, Heightmap& heightmap) const {
    out.clear();
    // Checked before the heights are made, as buildHeights() takes the cell counts as they stand.
    if (std::string why = check(); !why.empty()) return why;
    buildHeights(heightmap);
    return buildMesh(out, heightmap);
}

// Leaves the heights untouched, so MeshAsset can call it again later with the grid it kept from
// loading.
std::string MeshRecipe::buildMesh(Mesh& out, const Heightmap& heightmap) const {
    out.clear();
    if (std::string why = check(); !why.empty()) return why;
    // The recipe allows 0 segments, but a round shape needs at least three sides to enclose
    // anything.
    const auto segs = std::max(segments, 3);
    if (generator == "box") {
        out = makeBox(size, color);
    } else if (generator == "roundedBox") {
        out = makeRoundedBox(size, bevel, color);
    } else if (generator == "cylinder") {
        out = makeCylinder(radius, height, segs, color);
    } else if (generator == "cone") {
        out = makeCone(radius, height, segs, color);
    } else if (generator == "wheel") {
        WheelParams p;
        p.radius = radius;
        p.width = width;
        p.segments = segs;
        // Keeps the rim inside the tyre: a wheel of radius 0.3 has a rim of at most 0.27.
        p.rimRadius = std::min(rimRadius, radius * 0.9f);
        p.tyreColor = color;
        p.rimColor = accentColor;
        out = makeWheel(p);
    } else if (generator == "tree") {
        TreeParams p;
        p.height = height;
        p.radius = radius;
        p.tiers = std::max(tiers, 1);
        p.segments = segs;
        p.crownColor = color;
        p.trunkColor = accentColor;
        out = makeTree(p);
    } else if (generator == "rock") {
        out = makeRock(radius, static_cast<uint32_t>(seed), color);
    } else if (generator == "carBody") {
        // The hatchback supplies what the recipe leaves out: its sections stay when none are
        // given, and its bevel when the recipe's is 0.
        CarBodyParams p = hatchbackProfile();
        if (!sections.empty()) {
            p.sections.clear();
            for (const CarSectionRecord& s : sections)
                p.sections.push_back({s.z, s.bottom, s.belt, s.top, s.width, s.topWidth});
        }
        if (bevel > 0.0f) p.bevel = bevel;
        p.bodyColor = color;
        p.windowColor = accentColor;
        p.underColor = underColor;
        p.maxEdge = maxEdge;
        for (const CarPanelRecord& c : panels)
            p.panels.push_back({c.z0, c.z1, c.firstEdge, c.lastEdge, c.cap});
        p.panel = panel;
        p.origin = origin;
        out = makeCarBody(p);
    } else if (generator == "terrain") {
        if (!heightmap.valid()) return "the terrain's heights are not made";
        // Past the shoulder the paint ignores the road (see buildHeights).
        const PathDistanceIndex shoulders(path, closed, kShoulderOuter + kIndexMargin);
        TerrainParams tp;
        // The weights below form a vec4, so at most four layers are used; with fewer colours
        // given, the rest keep their defaults.
        for (size_t i = 0; i < std::min<size_t>(layerColors.size(), 4); ++i)
            tp.layerColors[i] = layerColors[i];
        // Weights come in the order grass, shoulder, mud, rock. The function holds `shoulders` by
        // reference, so it must not be called after this branch ends.
        tp.layerWeights = [&shoulders](const glm::vec3& p, const glm::vec3& n) {
            const float d = shoulders.distance(p.x, p.z);
            const float shoulder = d < kShoulderInner ? 3.0f : d < kShoulderOuter ? 0.6f : 0.0f;
            const float patch = noise::perlin(p.x * 0.045f + 3.0f, p.z * 0.045f);
            const float grass = 1.0f + 0.3f * patch;
            // n.y falls as the ground steepens. Mud starts below 0.72, about 44 degrees, and rock
            // below 0.55, about 57 degrees: at n.y = 0.62 mud weighs 0.9 and rock nothing. Strong
            // noise adds patches of mud on level ground too.
            const float mud = std::max(0.0f, 0.72f - n.y) * 9.0f + (patch > 0.72f ? 0.6f : 0.0f);
            const float rock = std::max(0.0f, 0.55f - n.y) * 14.0f;
            return glm::vec4(grass, shoulder, mud, rock);
        };
        out = makeTerrain(heightmap, tp);
    } else if (generator == "road") {
        RoadParams p;
        p.waypoints.assign(path.begin(), path.end());
        p.closed = closed;
        p.width = width;
        p.kerbWidth = kerbWidth;
        p.heightOffset = heightOffset;
        p.asphaltColor = color;
        if (!lines) p.edgeLineWidth = p.centerLineWidth = 0.0f;
        // Terrain heights are made at load, so they can be read here without making the ground's
        // triangles. With no valid ground, the road's height function stays unset.
        if (const MeshAsset* g = ground.get(); g && g->heightmap().valid()) {
            const Heightmap* hm = &g->heightmap();
            p.height = [hm](float x, float z) { return hm->heightAt(x, z); };
        }
        out = makeRoad(p);
    } else if (generator == "scatter") {
        // The seed fixes every draw, and with it each position, size and turn. Adding, removing or
        // reordering draws moves everything placed after that point.
        Random random(static_cast<uint64_t>(seed));
        const MeshAsset* g = ground.get();
        const MeshAsset* a = avoid.get();
        std::optional<PathDistanceIndex> avoided;
        if (a)
            avoided.emplace(a->recipe.path, a->recipe.closed,
                            std::max(clearance, within) + kIndexMargin);
        int placed = 0;
        // Rejected spots are tried again, up to 20 attempts per wanted piece: a count of 100 stops
        // after 2000 attempts, perhaps with fewer placed.
        for (int attempt = 0; placed < count && attempt < count * 20; ++attempt) {
            const float x = random.range(areaMin.x, areaMax.x);
            const float z = random.range(areaMin.y, areaMax.y);
            if (avoided) {
                const float d = avoided->distance(x, z);
                // Keeps pieces at least `clearance` from the avoided path and, when `within` is
                // set, no farther than that. The index reaches past the larger of the two, so both
                // comparisons can rely on its distances.
                if (d < clearance || (within > 0.0f && d > within)) continue;
            }
            const float y = g && g->heightmap().valid() ? g->heightmap().heightAt(x, z) : 0.0f;
            if (y < above) continue;
            // Parts take turns by the number placed, not by attempt, so rejections do not upset
            // the mix. Reading a part here makes its mesh if it is still waiting.
            const Mesh& m = parts[static_cast<size_t>(placed) % parts.size()]->mesh();
            const float s = random.range(scaleMin, scaleMax);
            // Applied from the inside out: scaled, turned about the vertical, then moved into
            // place. The piece is sunk by a tenth of its scale, so at scale 2 it sits 0.2 m below
            // the sampled height.
            const glm::mat4 model =
                glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), {x, y - 0.1f * s, z}),
                                       random.range(0.0f, 6.2831853f), glm::vec3(0, 1, 0)),
                           glm::vec3(s));
            appendMesh(out, m, model);
            ++placed;
        }
        // appendMesh() touches only the arrays, so bounds and revision are brought up to date
        // once, after the last piece.
        out.markChanged();
    }
    // Whatever the generator, arrays that disagree or an index out of range leave the caller an
    // empty mesh and the reason.
    if (std::string why = out.validate(); !why.empty()) {
        out.clear();
        return why;
    }
    out.shrinkToFit();  // level meshes stay for the whole level
    return {};
}

}  // namespace engine
