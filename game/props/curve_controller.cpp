/*
 * Eases two bend values toward their targets, hands them to the shaders as global floats and rolls
 * the camera with the sideways one. onCreated picks the random start, sets the first targets and
 * starts two repeating timers. XCurve and YCurve only flip the sign of a target; onFrame does the
 * easing, and canUpdate false stops it while the timers are left running.
 */
#include "game/props/curve_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"

#include <algorithm>

void CurveController::reflect(engine::Reflector& r) {
    r("startX", startX)("startY", startY)("EndX", EndX)("EndY", EndY);
    r("SpeedToChange", SpeedToChange)("TimeToChange", TimeToChange)("Distance", Distance);
    r("canUpdate", canUpdate);
}

CurveController* CurveController::Static(engine::World& world) {
    CurveController* last = nullptr;
    // The loop runs to its end to keep the last match; with no match the result is null.
    for (CurveController* c : world.findObjectsOfType<CurveController>(true)) last = c;
    return last;
}

engine::Transform* CurveController::camera() const {
    if (engine::Transform* t = camTrans_.get()) return t;
    engine::Camera* cam = world() ? engine::Camera::main(*world()) : nullptr;
    return cam ? &cam->transform() : nullptr;
}

void CurveController::onCreated() {
    engine::Random& random = engine::Random::global();
    startX = random.range(-kStartRange, kStartRange);
    startY = random.range(-kStartRange, kStartRange);
    if (engine::Camera* cam = engine::Camera::main(*world())) camTrans_.reset(&cam->transform());
    CurveX = startX;
    CurveY = startY;
    engine::RenderWorld::setGlobalFloat("_CurvatureX", CurveX);
    engine::RenderWorld::setGlobalFloat("_CurvatureY", CurveY);
    TargetX = EndX;
    TargetY = -EndY;
    // The names are the ones registerPropComponents gives to the two methods. With TimeToChange at
    // 10 s the sideways target flips at 40 s and 80 s, the other at 10 s and 20 s.
    invokeRepeating("XCurve", 4.0f * TimeToChange, 4.0f * TimeToChange);
    invokeRepeating("YCurve", TimeToChange, TimeToChange);
    if (engine::Transform* cam = camera()) {
        const engine::Vec3 e = cam->localEulerAngles();
        cam->setLocalEulerAngles({e.x, e.y, CurveX * kRollPerCurve});
    }
    engine::RenderWorld::setGlobalFloat("_CurvatureX", TargetX);
    engine::RenderWorld::setGlobalFloat("_CurvatureY", TargetY);
    engine::RenderWorld::setGlobalFloat("_Dist", Distance);
}

void CurveController::XCurve() {
    TargetX = -TargetX;
}

void CurveController::YCurve() {
    TargetY = -TargetY;
}

void CurveController::onFrame() {
    if (!canUpdate) return;
    const float dt = world()->time().deltaTime;
    // At 0.1 per second and a 0.02 s frame, k is 0.002. The upper limit of 1 keeps a long frame
    // from carrying the bend past its target.
    const float k = std::clamp(SpeedToChange * dt, 0.0f, 1.0f);
    CurveX += (TargetX - CurveX) * k;
    CurveY += (TargetY - CurveY) * k;
    engine::RenderWorld::setGlobalFloat("_CurvatureX", CurveX);
    engine::RenderWorld::setGlobalFloat("_CurvatureY", CurveY);
    engine::RenderWorld::setGlobalFloat("_Dist", Distance);
    // The camera of the moment: the chase camera is spawned after this
    // object is created, and a finish camera may take over.
    engine::Camera* main = engine::Camera::main(*world());
    engine::Transform* cam = main ? &main->transform() : camera();
    if (!cam) return;
    const engine::Vec3 e = cam->localEulerAngles();
    // A bend of 0.002 asks for 4 degrees of roll, while pitch and yaw are taken over from the
    // camera as it is.
    const engine::Quat target = engine::rot::euler(e.x, e.y, CurveX * kRollPerCurve);
    cam->setLocalRotation(
        engine::rot::lerp(cam->localRotation(), target, std::clamp(kRollRate * dt, 0.0f, 1.0f)));
}
