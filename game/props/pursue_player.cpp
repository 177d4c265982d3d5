#include "game/props/pursue_player.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "kit/ai/ai_path.h"
#include "kit/ai/pursuit_ai_control.h"
#include "kit/player/game_controller.h"
#include "kit/vehicle/car_controller.h"

#include <algorithm>
#include <limits>

namespace {

constexpr float kSearchStep = 0.5f;       ///< m between route samples
constexpr float kSearchBehind = 15.0f;    ///< m searched back from the last progress
constexpr float kSearchAhead = 40.0f;     ///< m searched ahead of it
constexpr float kCapLookTime = 1.0f;      ///< s of own speed the road's limits are read ahead
constexpr float kCapLookMax = 40.0f;      ///< m, at most
constexpr float kCapLookStep = 5.0f;      ///< m between the limits read
constexpr float kLostSq = 30.0f * 30.0f;  ///< m², further off the route than this: search it all

}  // namespace

void PursuePlayer::onFirstFrame() {
    pursuit_.reset(gameObject().getComponent<Torvek::PursuitAIControl>());
    if (!pursuit_) {
        engine::Log::error("[{0}] PursuePlayer without PursuitAIControl", gameObject().name());
        setEnabled(false);
        return;
    }
    engine::World& w = *world();
    route_.reset(Torvek::AIPath::FirstPath(w));
    if (route_) {
        // A body with no collider: nothing hits it, the chaser only reads
        // where it is.
        engine::GameObject* lead = w.createObject(gameObject().name() + "Lead");
        auto* rb = lead->addComponent<engine::RigidBody>();
        rb->setKinematic(true);
        rb->setUseGravity(false);
        lead_.reset(rb);
    }
    onPhysicsStep();
}

float PursuePlayer::Progress(const engine::Vec3& p, float last) {
    Torvek::AIPath& path = *route_;
    const float length = path.Length();
    float from = 0, to = length;
    if (last >= 0) {
        from = std::max(0.0f, last - kSearchBehind);
        to = std::min(length, last + kSearchAhead);
    }
    float best = from, bestSq = 1e30f, dl, dr, ds;
    const int samples = static_cast<int>((to - from) / kSearchStep);
    for (int i = 0; i <= samples; ++i) {
        const float d = from + static_cast<float>(i) * kSearchStep;
        const float sq = engine::vec::sqrMagnitude(path.GetRoutePosition(d, dl, dr, ds) - p);
        if (sq < bestSq) {
            bestSq = sq;
            best = d;
        }
    }
    // Far from the route near where it was (a reset car): search it all.
    if (last >= 0 && bestSq > kLostSq) return Progress(p, -1);
    return best;
}

float PursuePlayer::RoadSpeedAhead(Torvek::AIPath& path, float progress, float speed) {
    // The route's limits already allow for braking to the next bend; looking
    // a little further ahead as well leaves the chaser's gentler brakes time.
    const float reach = std::clamp(speed * kCapLookTime, 0.0f, kCapLookMax);
    float limit = std::numeric_limits<float>::infinity(), dl, dr, ds;
    for (float d = 0; d <= reach; d += kCapLookStep) {
        path.GetRoutePosition(std::min(progress + d, path.Length()), dl, dr, ds);
        limit = std::min(limit, ds);
    }
    return limit;
}

void PursuePlayer::onPhysicsStep() {
    Torvek::PursuitAIControl* pursuit = pursuit_.get();
    engine::World* w = world();
    if (!pursuit || !w) return;
    Torvek::GameController* game = Torvek::GameController::Instance(*w);
    Torvek::CarController* car = game ? game->PlayerCar1() : nullptr;
    engine::RigidBody* player = car ? car->RB() : nullptr;
    if (!player) return;
    engine::RigidBody* lead = lead_.get();
    const engine::Vec3 own = transform().position();
    const engine::Vec3 target = player->transform().position();
    if (route_ && pursuit->InPursuit()) {
        chaserProgress_ = Progress(own, chaserProgress_);
        const float speed = pursuit->Car() ? pursuit->Car()->CurrentSpeed() : 0.0f;
        pursuit->SpeedCap = RoadSpeedAhead(*route_, chaserProgress_, speed);
    }
    if (!lead || !pursuit->InPursuit() || engine::vec::distance(own, target) < DirectRange) {
        if (pursuit->TargetRB.get() != player) pursuit->TargetRB.reset(player);
        return;
    }
    playerProgress_ = Progress(target, playerProgress_);
    const float d = std::min(chaserProgress_ + LeadAhead, playerProgress_);
    float dl, dr, ds;
    lead->transform().setPosition(route_->GetRoutePosition(d, dl, dr, ds));
    if (pursuit->TargetRB.get() != lead) pursuit->TargetRB.reset(lead);
}

void PursuePlayer::reflect(engine::Reflector& r) {
    r("DirectRange", DirectRange)("LeadAhead", LeadAhead);
}
