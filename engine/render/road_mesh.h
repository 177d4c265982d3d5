#pragma once
// A road strip along a polyline of waypoints: asphalt, painted edge lines,
// an optional dashed centre line and striped kerbs, lying on the terrain
// when given its height function.

#include "engine/render/color.h"
#include "engine/render/mesh.h"

#include <glm/vec3.hpp>

#include <functional>
#include <vector>

namespace engine {

struct RoadParams {
    std::vector<glm::vec3> waypoints;  ///< m, world; y is used when there is no height function
    bool closed = false;               ///< a lap: the last waypoint joins the first
    float width = 8.0f;                ///< m, asphalt from kerb to kerb
    float kerbWidth = 0.6f;            ///< m, each side, 0 for none
    float edgeLineWidth = 0.15f;       ///< m, 0 for none
    float edgeLineInset = 0.3f;        ///< m, from the asphalt's edge
    float centerLineWidth = 0.15f;     ///< m, 0 for none
    float dashLength = 3.0f;           ///< m, centre line dashes and gaps
    float kerbStripeLength = 2.0f;     ///< m, per colour
    float maxSegmentLength = 2.0f;  ///< m, long legs are split so the strip can follow the ground
    float heightOffset = 0.03f;     ///< m, above the ground, against z-fighting
    std::function<float(float x, float z)> height;  ///< m, ground height; empty uses waypoint y
    Color asphaltColor = colorFromHex(0x4a4d52);
    Color lineColor = colorFromHex(0xf2f2ea);
    Color kerbColorA = colorFromHex(0xd8342c);
    Color kerbColorB = colorFromHex(0xf2f2ea);
};

// Corners are rounded with a radius of 1.25 × (half width + kerb), so the
// inner edge never folds. The strip's uv: u runs 0..1 across the asphalt,
// v is distance / width.
// Fewer than two waypoints give an empty mesh.
Mesh makeRoad(const RoadParams& params);

}  // namespace engine
