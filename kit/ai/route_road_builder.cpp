/*
 * Samples a route once, at creation, into a row of centre points with a sideways normal each, and
 * turns that row into scene objects. The ground box takes its extent from the points, the barriers
 * step out along the normals, and the visible strip uses the points as waypoints, so the three
 * agree on where the road runs. An unusable or overlong route logs an error and leaves nothing
 * built.
 */
#include "kit/ai/route_road_builder.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_recipe.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/road_mesh.h"
#include "kit/ai/ai_path.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Torvek {

using engine::Vec3;

namespace {
// 100 km of road at the usual 4 m pieces; a longer route is a broken file.
constexpr int kMaxSamples = 25000;
}  // namespace

// Defined here, where MeshAsset is a complete type: the header just forward-declares it, and the
// unique_ptr needs the full type to delete the mesh.
RouteRoadBuilder::RouteRoadBuilder() = default;
RouteRoadBuilder::~RouteRoadBuilder() = default;

void RouteRoadBuilder::reflect(engine::Reflector& r) {
    r("Path", Path);
    r("RoadWidth", RoadWidth, 0.5f, 500.0f);
    r("RunOff", RunOff, 0.0f, 500.0f);
    r("BarrierHeight", BarrierHeight, 0.01f, 100.0f);
    r("BarrierThickness", BarrierThickness, 0.01f, 100.0f);
    r("BarrierPiece", BarrierPiece, 0.5f, 1000.0f);
    r("BarrierLayer", BarrierLayer, 0, 31);
    r("Barriers", Barriers);
    r("Ground", Ground);
    r("GroundMargin", GroundMargin, 0.0f, 10000.0f);
    r("RoadMesh", RoadMesh);
    r("RoadMaterial", RoadMaterial);
}

void RouteRoadBuilder::onCreated() {
    if (!Path) Path.reset(gameObject().getComponent<AIPath>());
    AIPath* path = Path.get();
    engine::World* w = world();
    if (!path || !w || path->Length() <= 0) {
        engine::Log::error("[{0}] RouteRoadBuilder without a usable AIPath", gameObject().name());
        return;
    }

    // The curve sampled at about one barrier piece, with its sideways normal.
    const float length = path->Length();
    const double wanted = std::ceil(static_cast<double>(length) / BarrierPiece);
    // Written as a negation so that a not-a-number count fails too, and tested before the cast
    // because a double too large for int has no defined conversion.
    if (!(wanted <= kMaxSamples)) {
        engine::Log::error("[{0}] RouteRoadBuilder: a {1} m route needs more than {2} road pieces",
                           gameObject().name(), length, kMaxSamples);
        return;
    }
    // Rounding up keeps the step within BarrierPiece: 10 m at 4 m pieces gives 3 steps of 3.33 m.
    // An open route gets a fourth point for its end; on a loop that point would repeat the first,
    // so it is left out.
    const int samples = std::max(2, static_cast<int>(wanted));
    const float step = length / samples;
    const int count = path->LoopedPath ? samples : samples + 1;
    std::vector<Vec3> centre(count), normal(count);
    for (int i = 0; i < count; ++i) {
        // Rounding can push the last i * step slightly past the end, hence the cap.
        AIPath::RoutePoint p = path->GetRoutePoint(std::min(i * step, length));
        Vec3 d = p.Direction;
        if (engine::vec::sqrMagnitude(d) == 0 && i > 0) d = centre[i] - centre[i - 1];
        if (engine::vec::sqrMagnitude(d) == 0 && i > 0)
            d = engine::vec::normalized(p.Position - centre[i - 1]);
        centre[i] = p.Position;
        // The cross product with up is horizontal even on a slope, so both barrier lines keep the
        // route's height.
        normal[i] = engine::vec::normalized(glm::cross(engine::vec::up, d));  // to the right
    }
    // With a zero normal the last piece on both sides would end on the centre line.
    if (!path->LoopedPath && count > 1 && engine::vec::sqrMagnitude(normal.back()) == 0)
        normal.back() = normal[count - 2];

    engine::GameObject* root = w->createObject(gameObject().name() + "_Road", &transform());
    // No return lies between this and endBatch; an early exit added below must close the batch
    // first.
    w->beginBatch();

    Vec3 lo = centre[0], hi = centre[0];
    for (const Vec3& c : centre) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    if (Ground) {
        engine::GameObject* g = w->createObject("Ground", &root->transform());
        const Vec3 mid = (lo + hi) * 0.5f;
        // The box is 1 m thick, so its top face lies at the route's lowest sample.
        g->transform().setPosition(Vec3(mid.x, lo.y - 0.5f, mid.z));
        auto* box = g->addComponent<engine::BoxCollider>();
        box->setSize(Vec3(hi.x - lo.x + 2 * GroundMargin, 1, hi.z - lo.z + 2 * GroundMargin));
    }

    if (Barriers) {
        // With the defaults, piece centres sit 6 + 4 + 0.3 = 10.3 m out and are dropped under 6 +
        // 2 = 8 m. The slack matters because on the outside of a bend a chord's midpoint lies
        // nearer the route than its ends.
        const float offset = RoadWidth * 0.5f + RunOff + BarrierThickness * 0.5f;
        const float clearance = RoadWidth * 0.5f + RunOff * 0.5f;
        const int pieces = path->LoopedPath ? count : count - 1;
        int n = 0;
        for (int side = -1; side <= 1; side += 2) {
            for (int i = 0; i < pieces; ++i) {
                // Wraps a loop's last piece back to point 0; on an open route i + 1 stays below
                // count.
                const int j = (i + 1) % count;
                const Vec3 a = centre[i] + normal[i] * (offset * side);
                const Vec3 b = centre[j] + normal[j] * (offset * side);
                const Vec3 mid = (a + b) * 0.5f;
                // Inside a bend tighter than the offset the two sides' pieces
                // would cross the road; those are left out.
                if (engine::distanceToPath(centre, path->LoopedPath, mid.x, mid.z) < clearance)
                    continue;
                const float len = engine::vec::distance(a, b);
                if (len < 1e-3f) continue;
                engine::GameObject* o =
                    w->createObject("Barrier" + std::to_string(n++), &root->transform());
                o->setLayer(BarrierLayer);
                o->transform().setPositionAndRotation(mid + Vec3(0, BarrierHeight * 0.5f, 0),
                                                      engine::rot::lookRotation(b - a));
                auto* box = o->addComponent<engine::BoxCollider>();
                // A little longer than the gap so the pieces overlap at bends.
                box->setSize(Vec3(BarrierThickness, BarrierHeight, len + 0.3f));
            }
        }
        barrierCount_ = n;
    }

    if (RoadMesh) {
        engine::RoadParams params;
        params.waypoints = centre;
        params.closed = path->LoopedPath;
        params.width = RoadWidth;
        params.maxSegmentLength = BarrierPiece;
        roadMesh_ = std::make_unique<engine::MeshAsset>(engine::makeRoad(params));
        roadMesh_->setName("generated/" + gameObject().name() + "_RoadMesh");
        engine::MeshAsset* mesh = roadMesh_.get();
        engine::GameObject* strip = w->createObject("Strip", &root->transform());
        auto* renderer = strip->addComponent<engine::MeshRenderer>();
        renderer->mesh.reset(mesh);
        if (RoadMaterial) renderer->setMaterial(0, RoadMaterial.get());
    }
    w->endBatch();
}

}  // namespace Torvek
