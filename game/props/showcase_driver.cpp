/*
 * Moves the car along a polyline without physics forces. The first frame copies the road's path
 * and builds a table of cumulative lengths; each later frame advances a distance, which pointAt
 * turns into a position and place into a full pose. The change of heading since the last call
 * decides skid marks and brake lamps. With fewer than two path points the table stays empty and
 * place returns at once.
 */
#include "game/props/showcase_driver.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/trail_renderer.h"

#include <algorithm>
#include <cmath>

using engine::Vec3;

void ShowcaseDriver::reflect(engine::Reflector& r) {
    r("car", car)("road", road)("ground", ground)("speed", speed)("laneOffset", laneOffset);
    r("startDistance", startDistance)("wheelRadius", wheelRadius)("skidTurnRate", skidTurnRate);
    r("chaseCamera", chaseCamera)("chaseOffset", chaseOffset)("chaseLookAhead", chaseLookAhead);
}

void ShowcaseDriver::onFirstFrame() {
    const engine::MeshAsset* r = road.get();
    if (r && r->recipe.path.size() >= 2) {
        path_ = r->recipe.path;
        // Repeating the first point gives the closing stretch its own length, so a closed loop
        // wraps without a jump.
        if (r->recipe.closed) path_.push_back(path_.front());
        lengths_.push_back(0.0f);
        for (size_t i = 1; i < path_.size(); ++i) {
            const Vec3 d = path_[i] - path_[i - 1];
            // Lengths are measured flat, since pointAt takes the height from the ground and not
            // from the path.
            lengths_.push_back(lengths_.back() + std::hypot(d.x, d.z));
        }
    }
    engine::Transform& root = carTransform();
    for (engine::Transform* c : root.children()) {
        const std::string& n = c->gameObject().name();
        if (n.rfind("Wheel", 0) == 0) wheels_.push_back(c);
        if (n.rfind("Brake", 0) == 0)
            if (auto* m = c->gameObject().getComponent<engine::MeshRenderer>())
                brakeLamps_.push_back(m);
        if (auto* t = c->gameObject().getComponent<engine::TrailRenderer>()) skids_.push_back(t);
    }
    distance_ = startDistance;
    // A zero dt poses the car and stores its real heading, so the first moving frame does not
    // measure a turn from the default +z.
    place(0.0f);
}

Vec3 ShowcaseDriver::pointAt(float distance) const {
    if (lengths_.empty() || lengths_.back() <= 0.0f) return carTransform().position();
    const float total = lengths_.back();
    // fmod keeps the sign, so on a 100 m loop −2.5 stays −2.5 and the next line makes it 97.5.
    float d = std::fmod(distance, total);
    if (d < 0.0f) d += total;
    // Finds the end point of the segment holding d: with lengths 0, 10, 30 and d = 12, i is 2 and
    // t is 0.1. The clamp covers a d rounded up to the full length.
    const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), d);
    const size_t i =
        std::clamp<size_t>(static_cast<size_t>(it - lengths_.begin()), 1, lengths_.size() - 1);
    const float span = std::max(lengths_[i] - lengths_[i - 1], 1e-4f);
    const float t = (d - lengths_[i - 1]) / span;
    const Vec3 a = path_[i - 1], b = path_[i];
    Vec3 p = a + (b - a) * t;
    const Vec3 along = engine::vec::normalized(Vec3(b.x - a.x, 0.0f, b.z - a.z));
    p += Vec3(along.z, 0.0f, -along.x) * laneOffset;
    const engine::MeshAsset* g = ground.get();
    p.y = g && g->heightmap().valid() ? g->heightmap().heightAt(p.x, p.z) : 0.0f;
    return p;
}

void ShowcaseDriver::place(float dt) {
    if (lengths_.empty()) return;
    // Heading from points behind and ahead smooths the path's corners.
    const Vec3 back = pointAt(distance_ - 2.5f);
    const Vec3 ahead = pointAt(distance_ + 2.5f);
    const Vec3 here = (back + ahead) * 0.5f;
    const Vec3 forward = engine::vec::normalized(ahead - back);
    carTransform().setPositionAndRotation(here + Vec3(0.0f, 0.02f, 0.0f),
                                          engine::rot::lookRotation(forward));
    // A turn of 0.5 degrees in 0.02 s is 25 degrees/s, over the default threshold of 22.
    const float turnRate = dt > 0.0f ? engine::vec::angle(lastForward_, forward) / dt : 0.0f;
    lastForward_ = forward;
    const bool skidding = turnRate > skidTurnRate;
    for (engine::TrailRenderer* t : skids_) t->emitting = skidding;
    for (engine::MeshRenderer* m : brakeLamps_) {
        if (skidding)
            m->setEmission({2.4f, 0.12f, 0.08f, 1.0f});
        else
            m->clearProperties();
    }
    // Distance rolled over radius is the angle in radians; the radius floor prevents division by
    // zero and fmod keeps the angle from growing without limit.
    wheelAngle_ = std::fmod(
        wheelAngle_ + speed * dt / std::max(wheelRadius, 0.05f) * engine::kRad2Deg, 360.0f);
    for (engine::Transform* w : wheels_) w->setLocalEulerAngles({wheelAngle_, 0.0f, 0.0f});
    if (engine::GameObject* cam = chaseCamera.get()) {
        // Must follow the car's move above, as the offset is taken in the car's new frame.
        const Vec3 eye = carTransform().transformPoint(chaseOffset);
        const Vec3 target = here + forward * chaseLookAhead + Vec3(0.0f, 0.8f, 0.0f);
        cam->transform().setPositionAndRotation(eye, engine::rot::lookRotation(target - eye));
    }
}

engine::Transform& ShowcaseDriver::carTransform() const {
    engine::GameObject* o = car.get();
    return o ? o->transform() : transform();
}

void ShowcaseDriver::onFrame() {
    const float dt = world() ? world()->time().deltaTime : 0.0f;
    distance_ += speed * dt;
    place(dt);
}
