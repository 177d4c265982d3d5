#pragma once
// Builds a drivable road along a route, so a level authors only waypoints:
// at creation it samples the route's curve and makes
//   - a flat ground box under the whole route (plus a margin), and
//   - barriers on both sides, short static boxes on the obstacle layer at
//     a run-off distance from the road's edge; a barrier piece that would
//     come nearer the route line than that (inside a tight bend) is left out,
//   - optionally the visible road strip, as a generated mesh.
// Put it on the route's object after the AIPath, so the route is ready.

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <memory>

namespace engine {
class MaterialAsset;
class MeshAsset;
}  // namespace engine

namespace Torvek {

class AIPath;

class RouteRoadBuilder : public engine::Component {
public:
    engine::Ref<AIPath> Path;       ///< the route; the AIPath on this object when empty
    float RoadWidth = 12;           ///< m, asphalt from edge to edge
    float RunOff = 4;               ///< m from the road's edge to the barriers' inner face
    float BarrierHeight = 1.2f;     ///< m
    float BarrierThickness = 0.6f;  ///< m
    float BarrierPiece = 4;         ///< m, length of one barrier box along the route
    int BarrierLayer = 8;           ///< the obstacle layer the race drivers' rays see
    bool Barriers = true;
    bool Ground = true;
    float GroundMargin = 60;  ///< m of flat ground beyond the route's extent
    bool RoadMesh = true;     ///< the visible strip (skipped when nothing draws)
    engine::Ref<engine::MaterialAsset> RoadMaterial;

    int BarrierCount() const { return barrierCount_; }

    RouteRoadBuilder();
    ~RouteRoadBuilder() override;

    void onCreated() override;
    void reflect(engine::Reflector& r) override;

private:
    int barrierCount_ = 0;
    // The road strip's mesh belongs to this builder (and so to its world),
    // not to the resources every world shares.
    std::unique_ptr<engine::MeshAsset> roadMesh_;
};

}  // namespace Torvek
