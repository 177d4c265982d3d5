#pragma once
// How a mesh asset is made: a generator name and its parameters, authored in
// a ".asset.json" file:
//
//   { "type": "Mesh", "fields": { "generator": "roundedBox",
//                                 "size": [1.8, 0.5, 4], "bevel": 0.08 } }
//
// Generators and the fields they read:
//   box          size, color
//   roundedBox   size, bevel, color
//   cylinder     radius, height, segments, color (along y, base at 0)
//   cone         radius, height, segments, color
//   wheel        radius, width, segments, rimRadius, color (tyre), accentColor (rim)
//   tree         height, radius, tiers, segments, color (crown), accentColor (trunk)
//   rock         radius, seed, color
//   carBody      sections (empty: the hatchback), bevel, color (paint), accentColor
//                (glass), underColor, maxEdge, panels (z0, z1, firstEdge, lastEdge,
//                cap), panel, origin; submeshes: paint, glass, underside
//   terrain      cells, cellSize, origin, hillHeight, hillSize, swell, seed, path,
//                closed, flatWidth, layerColors (grass, sand, mud, rock), pathHeights
//                (the path's y is the road's height: the ground follows it up and down),
//                shoreSide, shoreDistance, shoreWidth, shoreDepth (a sea on one side)
//   road         path, closed, width, kerbWidth, ground (a terrain mesh), color, lines
//                (false: no painted lines, as on a gravel track), heightOffset (above
//                the ground: a patch lies on a road)
//   scatter      parts, count, seed, areaMin, areaMax, ground, avoid (a road or
//                terrain mesh whose path stays clear), clearance, within (0, or the
//                farthest from that path), above (no copy where the ground is lower,
//                as under water), scaleMin, scaleMax: copies of the parts
//                merged into one mesh, so a forest is one draw

#include "engine/core/math.h"
#include "engine/core/object.h"

#include <string>
#include <vector>

namespace engine {

class PathDistanceIndex;
class Reflector;
class Mesh;
class MeshAsset;
struct Heightmap;

struct CarSectionRecord {
    float z = 0.0f;         ///< m, along the car; front is +z
    float bottom = 0.25f;   ///< m, underside height
    float belt = 0.9f;      ///< m, bonnet, boot lid or the bottom of the side glass
    float top = 0.9f;       ///< m, roof; equal to belt where there is no cabin
    float width = 1.75f;    ///< m, full width of the body side
    float topWidth = 1.3f;  ///< m, full width of the roof or bonnet flat
    void reflect(Reflector& r);
};

/// A panel cut out of a car body (see CarPanelCut).
struct CarPanelRecord {
    float z0 = 0.0f;  ///< m
    float z1 = 0.0f;  ///< m
    int firstEdge = 0;
    int lastEdge = 0;
    int cap = 0;  ///< 1 front face, −1 rear face
    void reflect(Reflector& r);
};

struct MeshRecipe {
    std::string generator;
    Vec3 size{1, 1, 1};   ///< m
    float bevel = 0.0f;   ///< m
    float radius = 0.5f;  ///< m
    float height = 1.0f;  ///< m
    float width = 0.25f;  ///< m
    int segments = 12;
    int tiers = 3;
    int seed = 1;
    float rimRadius = 0.2f;  ///< m
    Color color{0.8f, 0.8f, 0.8f, 1.0f};
    Color accentColor{0.3f, 0.3f, 0.3f, 1.0f};
    Color underColor{0.17f, 0.17f, 0.17f, 1.0f};
    std::vector<CarSectionRecord> sections;
    float maxEdge = 0.0f;  ///< m, car body: longest face edge (0 = the plain loft)
    std::vector<CarPanelRecord> panels;
    int panel = -1;  ///< car body: −1 the body less its panels, k only panel k less origin

    // Terrain and road.
    Vec2 cells{64, 64};
    float cellSize = 4.0f;    ///< m
    Vec3 origin{0, 0, 0};     ///< m, world position of the grid's first corner
    float hillHeight = 6.0f;  ///< m, hills away from the path
    float hillSize = 60.0f;   ///< m, typical hill width
    float swell = 1.5f;       ///< m, gentle rise and fall that the path follows too
    std::vector<Vec3> path;   ///< m, the road's waypoints (y ignored on terrain unless pathHeights)
    bool closed = false;
    float flatWidth = 16.0f;   ///< m, ground kept level along the path
    bool pathHeights = false;  ///< terrain: rises and falls with the path's y
    int shoreSide = 0;  ///< terrain: −1 / +1 the ground falls away left / right of the path
    float shoreDistance = 30.0f;  ///< m from the path where the fall begins
    float shoreWidth = 25.0f;     ///< m it takes
    float shoreDepth = 6.0f;      ///< m it falls, the hills with it
    std::vector<Color> layerColors;
    float kerbWidth = 0.6f;      ///< m
    float heightOffset = 0.03f;  ///< m, a road above its ground
    bool lines = true;           ///< road: painted edge and centre lines
    Ref<MeshAsset> ground;

    // Scatter.
    std::vector<Ref<MeshAsset>> parts;
    int count = 40;
    Vec2 areaMin{-100, -100};  ///< m, x and z
    Vec2 areaMax{100, 100};    ///< m
    Ref<MeshAsset> avoid;
    float clearance = 10.0f;  ///< m from the avoided path's centre line
    float within = 0.0f;      ///< m, when > 0: no farther than this from that line
    float above = -kNoFloor;  ///< m: no copy where the ground is lower
    static constexpr float kNoFloor = 1e6f;
    float scaleMin = 0.8f;
    float scaleMax = 1.2f;

    void reflect(Reflector& r);

    /// Builds the mesh (and, for terrain, the heightmap). Empty on success,
    /// otherwise the reason; `out` is then left empty.
    std::string build(Mesh& out, Heightmap& heightmap) const;
    /// The reasons build() would refuse the recipe before making anything.
    std::string check() const;
    /// Terrain: the heightmap alone (other generators leave it as it is).
    void buildHeights(Heightmap& heightmap) const;
    /// The mesh alone; a terrain's from its heightmap, made by buildHeights.
    std::string buildMesh(Mesh& out, const Heightmap& heightmap) const;
    /// The ground height under a point by the terrain generator's formula.
    float terrainHeight(float x, float z) const;
    /// The same, given the point's distance to the path.
    float terrainHeight(float x, float z, float distanceToRoad) const;
    /// The same over a road that climbs: `roadHeight` is the path's y at its
    /// nearest point, `slopeHeight` the ground's base height away from the road
    /// (terrainSlopeHeight).
    float terrainHeight(float x, float z, float distanceToRoad, float roadHeight,
                        float slopeHeight) const;
    /// m: with pathHeights, the base height the ground settles to away from
    /// the road, a weighted mean of the path's heights around the point.
    float terrainSlopeHeight(float x, float z) const;
    /// 0..1: how far the ground has fallen toward the shore's depth at
    /// distance d on `side` of the path.
    float terrainShore(float d, int side) const;
    /// m: past this distance from the path neither the leveling nor the shore changes anything.
    float terrainReach() const;
    /// m: the gentle rise and fall everywhere, road included.
    float terrainSwell(float x, float z) const;
    /// +1 / −1: the point is right / left of the path's nearest leg, the
    /// path taken every fifth point and its last.
    int coarseSide(float x, float z) const;
    /// The height through a road index built with terrainReach().
    float terrainHeight(float x, float z, const PathDistanceIndex& road) const;
    /// m: past this distance from the path the terrain no longer levels.
    float terrainLevelReach() const;
};

/// m, distance in the xz plane from a point to a polyline.
float distanceToPath(const std::vector<Vec3>& path, bool closed, float x, float z);

}  // namespace engine
