/*
 * Runs the chase camera frame by frame on a hand-built rig and checks the resulting poses, angles,
 * wind sound and field of view. The fixture nests root, yaw, pitch, view, shake and camera, gives
 * their transforms to the controller, then passes the target car to an input component and to the
 * camera. Tests move the car or send mouse events, run frames and read the pose back. The preset
 * index comes from Prefs, so a test that needs a certain preset stores it before building the rig.
 */
#include "kit/player/camera_controller.h"
#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/camera_settings.h"
#include "kit/player/user_input.h"
#include "rig_fixture.h"

#include <glm/mat4x4.hpp>

namespace playertest {
namespace {

using Torvek::CameraController;
using Torvek::CameraPreset;
using Torvek::UserInput;

// Three presets: views 6, 10 and 14 m behind; the first grows to 20 m
// behind and 8 m up for the largest vehicles.
class ChaseCamera : public RigWorld {
protected:
    // A null target leaves the camera uninitialised and creates no input component. A second call
    // points view, shake, camera, wind and driver at the new rig, so an older rig can then be
    // reached only through its returned controller.
    CameraController* rig(TestCar* target, bool rotation = false) {
        GameObject* root = w.createObject("CameraRig");
        GameObject* yaw = w.createObject("Yaw", &root->transform());
        GameObject* pitch = w.createObject("Pitch", &yaw->transform());
        view = w.createObject("View", &pitch->transform());
        shake = w.createObject("Shake", &view->transform());
        GameObject* camObject = w.createObject("Camera", &shake->transform());
        camera = camObject->addComponent<engine::Camera>();
        wind = root->addComponent<engine::AudioSource>();
        wind->setPlayOnAwake(false);
        wind->setLoop(true);
        wind->setClip(engine::Resources::load<engine::AudioClipAsset>("sounds/wind"));
        w.beginBatch();
        auto* cam = root->addComponent<CameraController>();
        for (int i = 0; i < 3; ++i) {
            GameObject* min = w.createObject("Min", &pitch->transform());
            min->transform().setLocalPosition({0, 0, -6.0f - 4.0f * i});
            CameraPreset p;
            p.PresetName = "Preset " + std::to_string(i);
            p.MinCameraLocalPosition = &min->transform();
            p.EnableRotation = rotation;
            p.EnableShake = false;
            // Just preset 0 grows with the vehicle. Without a max marker the other two keep their
            // minimum pose for a vehicle of any size.
            if (i == 0) {
                GameObject* max = w.createObject("Max", &pitch->transform());
                max->transform().setLocalPosition({0, 8, -20});
                p.MaxCameraLocalPosition = &max->transform();
            }
            cam->CameraPresets.push_back(p);
        }
        cam->HorizontalRotation = &yaw->transform();
        cam->VerticalRotation = &pitch->transform();
        cam->CameraViewTransform = &view->transform();
        cam->CameraShakeTransform = &shake->transform();
        cam->MainCamera = camera;
        cam->ObstacleMask = LayerMask::of(9);
        cam->SpeedWindSource = wind;
        w.endBatch();
        cam->SetRandom(&rng);
        if (target) {
            driver = w.createObject("Input")->addComponent<UserInput>();
            driver->Initialize(target);
            cam->Initialize(target);
        }
        return cam;
    }
    Vec3 viewLocal() const { return view->transform().localPosition(); }

    GameObject* view = nullptr;
    GameObject* shake = nullptr;
    engine::Camera* camera = nullptr;
    engine::AudioSource* wind = nullptr;
    UserInput* driver = nullptr;
    // The fixed seed makes the shake follow the same path on every run.
    engine::Random rng{7};
};

TEST_F(ChaseCamera, StoredPresetIsRestoredAndNextCycleGlidesToTheFirst) {
    Prefs::SetInt("CameraIndex0", 2);
    CameraController* cam = rig(car("Car_0"));
    frame(2);
    EXPECT_EQ(cam->ActivePresetIndex, 2);
    EXPECT_TRUE(vec::approxEqual(viewLocal(), {0, 0, -14}));
    // Index 2 is the last of three presets, so the next one wraps round to 0.
    cam->SetNextCamera();
    EXPECT_EQ(cam->ActivePresetIndex, 0);
    EXPECT_EQ(Prefs::GetInt("CameraIndex0", -1), 0);
    frame();
    const float z = viewLocal().z;
    EXPECT_GT(z, -14.0f);
    EXPECT_LT(z, -6.0f) << "glides rather than jumps";
    frame(240);
    EXPECT_NEAR(viewLocal().z, -6.0f, 1e-3f);

    World& first = w;
    (void)first;
    // Index 2 was stored before the cycle, so starting at 0 here shows that SetNextCamera wrote
    // its choice over it and that a rig for another car reads the same key.
    CameraController* restarted = rig(car("Car_1", {50, 0, 0}));
    frame(2);
    EXPECT_EQ(restarted->ActivePresetIndex, 0);
    EXPECT_TRUE(vec::approxEqual(restarted->CameraViewTransform->localPosition(), {0, 0, -6}));
}

TEST_F(ChaseCamera, StoredPresetBeyondTheListFallsBackToTheFirst) {
    Prefs::SetInt("CameraIndex0", 7);
    CameraController* cam = rig(car("Car_0"));
    frame(2);
    EXPECT_EQ(cam->ActivePresetIndex, 0);
    EXPECT_TRUE(vec::approxEqual(viewLocal(), {0, 0, -6}));
}

TEST_F(ChaseCamera, VehicleOfSizeTwentyTwoAndAHalfGetsTheHalfwayPose) {
    TestCar* big = car("Truck");
    big->setShape({0, 1, 0}, 22.5f);
    rig(big);
    frame(2);
    // Halfway between the first preset's markers at (0, 0, -6) and (0, 8, -20).
    EXPECT_TRUE(vec::approxEqual(viewLocal(), {0, 4, -13}));
}

TEST_F(ChaseCamera, DragTurnsOneDegreePerPixelWithinThePitchLimits) {
    CameraController* cam = rig(car("Car_0"), true);
    // The pointer is placed and frames are run before the button goes down, so this jump is not
    // part of the drag.
    input.mouseMoved({500, 500});
    frame(3);
    const float start = cam->TargetManualRotationAngle;
    input.mouseButtonEvent(MouseButton::Left, true);
    frame();
    input.mouseMoved({600, 500});
    frame();
    EXPECT_NEAR(cam->TargetManualRotationAngle, start + 100, 1e-3f);
    input.mouseMoved({600, 510});
    frame();
    EXPECT_NEAR(cam->TargetVerticalRotation, -10.0f, 1e-4f);
    // Another 190 pixels upwards would take the pitch from -10 to -200, and it stops at -15. The
    // 600 pixels back down below would give 585, and it stops at 40.
    input.mouseMoved({600, 700});
    frame();
    EXPECT_EQ(cam->TargetVerticalRotation, -15.0f);
    input.mouseMoved({600, 100});
    frame();
    EXPECT_EQ(cam->TargetVerticalRotation, 40.0f);
}

TEST_F(ChaseCamera, AfterADragTheViewHoldsUntilTheCarCoversFiveMetres) {
    TestCar* c = car("Car_0");
    CameraController* cam = rig(c, true);
    input.mouseMoved({500, 500});
    frame(3);
    input.mouseButtonEvent(MouseButton::Left, true);
    frame();
    input.mouseMoved({580, 500});
    frame();
    input.mouseButtonEvent(MouseButton::Left, false);
    // Releasing the button does not start the countdown by itself: after 120 frames at rest the
    // full 5 is still there. Once the car moves, the counter runs out between frame 29 and frame
    // 31.
    frame(120);
    EXPECT_EQ(cam->CurrentDistanceAfterMouseMove, 5.0f) << "a car at rest holds the view";
    c->setMotion(10);
    frame(29);
    EXPECT_GT(cam->CurrentDistanceAfterMouseMove, 0.0f);
    frame(2);
    EXPECT_LE(cam->CurrentDistanceAfterMouseMove, 0.0f);
}

TEST_F(ChaseCamera, WallBehindPullsTheViewInAndSkipsTheGForceOffset) {
    Torvek::CameraPreset* p = nullptr;
    CameraController* cam = rig(car("Car_0"));
    p = &cam->CameraPresets[0];
    p->EnableGForceOffset = true;
    frame(3);
    // The frame changes this value before the pose is read, so the expected position is worked out
    // from what is left of it. At 0.05 the view would sit at z -7, at 0.04 at -6.8.
    cam->CarSpeedDelta = 0.05f;
    frame();
    ASSERT_GT(cam->CarSpeedDelta, 0.04f);
    EXPECT_NEAR(viewLocal().z, -6.0f - cam->CarSpeedDelta * 20, 1e-4f)
        << "speed gain pulls the view back";

    GameObject* wall = w.createObject("Wall");
    wall->setLayer(9);
    // The wall is 1 m thick, so its near face lies at z -3 and the view stops 0.1 m in front of
    // it, at -2.9. A speed offset of even 0.01 would move the view by 0.2 m and fail the check.
    // The layer must be the one in the rig's ObstacleMask.
    wall->transform().setPosition({0, 0, -3.5f});
    wall->addComponent<engine::BoxCollider>()->setSize({20, 20, 1});
    frame(3);
    const Vec3 world = view->transform().position();
    EXPECT_NEAR(world.z, -2.9f, 1e-3f);
    EXPECT_NEAR(world.y, cam->transform().position().y, 1e-3f);
}

TEST_F(ChaseCamera, WindFollowsTheCarSpeed) {
    TestCar* c = car("Car_0");
    rig(c);
    struct Case {
        float speed, volume, pitch;
        bool playing;
    };
    // The order of the cases matters. At 10 the source has not started yet; 60 is halfway from 20
    // to 100, which starts it at volume 0.5 and pitch 0.6 + 0.5 * 0.9 = 1.05. Back at 15 it is
    // silent but keeps playing, which can only be seen after a faster case. At 150 both values
    // stay at their upper ends.
    for (Case k : {Case{10, 0, 0.6f, false}, Case{60, 0.5f, 1.05f, true}, Case{15, 0, 0.6f, true},
                   Case{150, 1, 1.5f, true}}) {
        c->setMotion(k.speed);
        frame();
        EXPECT_NEAR(wind->volume(), k.volume, 1e-5f) << k.speed;
        EXPECT_NEAR(wind->pitch(), k.pitch, 1e-5f) << k.speed;
        EXPECT_EQ(wind->isPlaying(), k.playing) << k.speed;
    }
}

TEST_F(ChaseCamera, ShakeStaysInItsRadiusAndMovesAtItsSpeed) {
    TestCar* c = car("Car_0");
    CameraController* cam = rig(c);
    cam->CameraPresets[0].EnableShake = true;
    // Speed 37.5 is halfway between 15 and 60, so the shake runs at half strength. The limits
    // below, 0.04 on each axis and 0.5 per second, belong to that strength.
    c->setMotion(37.5f);
    frame(2);
    Vec3 last = shake->transform().localPosition();
    float largest = 0;
    for (int i = 0; i < 300; ++i) {
        frame();
        const Vec3 now = shake->transform().localPosition();
        EXPECT_LE(vec::distance(now, last), 0.5f * kDt + 1e-6f);
        EXPECT_LE(std::abs(now.x), 0.04f + 1e-6f);
        EXPECT_LE(std::abs(now.y), 0.04f + 1e-6f);
        largest = std::max(largest, vec::magnitude(now));
        last = now;
    }
    EXPECT_GT(largest, 0.01f) << "it does shake";
    // Below 15 the shake strength is zero and the offset returns to the centre at 1 per second.
    // Its length shrinks by one frame's step, or becomes zero if less than a step was left.
    c->setMotion(5);
    frame();
    EXPECT_NEAR(vec::magnitude(shake->transform().localPosition()),
                std::max(0.0f, vec::magnitude(last) - kDt), 1e-5f);
}

TEST_F(ChaseCamera, BoostWidensTheFieldOfView) {
    TestCar* c = car("Car_0");
    rig(c);
    frame(2);
    EXPECT_NEAR(camera->fieldOfView, 60.0f, 1e-4f);
    c->setBoost(true, 1);
    frame();
    // One frame closes 5 * dt of the 15 degree gap between 60 and 75.
    EXPECT_NEAR(camera->fieldOfView, 60 + 15 * 5 * kDt, 1e-4f);
}

TEST_F(ChaseCamera, TimeScaleZeroFreezesTheRig) {
    TestCar* c = car("Car_0");
    CameraController* cam = rig(c, true);
    frame(10);
    w.setTimeScale(0);
    const Vec3 root = cam->transform().position();
    const Quat yaw = cam->HorizontalRotation->rotation();
    c->transform().setPosition({5, 0, 5});
    frame(20);
    EXPECT_EQ(cam->transform().position(), root);
    EXPECT_TRUE(rot::approxEqual(cam->HorizontalRotation->rotation(), yaw));
}

TEST_F(ChaseCamera, ResetMovesTheRigOntoTheCarInTheSameFrame) {
    TestCar* c = car("Car_0");
    CameraController* cam = rig(c, true);
    frame(10);
    c->transform().setPosition({0, 0, 40});
    c->ResetVehicle();
    // No frame runs between the reset and this check, so the rig has to jump inside the
    // ResetVehicle call and not in its next update.
    const Vec3 target = c->transform().transformPoint(c->Bounds().center());
    EXPECT_TRUE(vec::approxEqual(cam->transform().position(), target));
    frame();
    EXPECT_LT(vec::distance(cam->transform().position(), target), 1e-3f);
}

// How much of a vehicle's box the camera shows: true when all eight
// corners lie in front of it and inside a 16:9 picture.
bool wholeInView(const engine::Camera& camera, const Torvek::VehicleController& v) {
    const engine::CameraSettings s = camera.settings();
    const glm::mat4 toClip =
        engine::cameraProjectionMatrix(s, 16.0f / 9.0f) * engine::cameraViewMatrix(s);
    const engine::Aabb& b = v.Bounds();
    // The three low bits of i choose min or max on x, y and z: i = 5 gives max x, min y and max z.
    // The box is in the vehicle's own space, so its corners are moved to world space first.
    for (int i = 0; i < 8; ++i) {
        const Vec3 local{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                         (i & 4) ? b.max.z : b.min.z};
        const glm::vec4 clip = toClip * glm::vec4(v.transform().transformPoint(local), 1.0f);
        if (clip.w <= 0) return false;
        // With w above zero, |x| <= w means the same as lying between -1 and 1 after the
        // perspective divide, so no division is needed.
        if (std::abs(clip.x) > clip.w || std::abs(clip.y) > clip.w) return false;
    }
    return true;
}

TEST_F(ChaseCamera, ACoupledTrailerIsFramedWholeAndTheCarAloneGetsItsOwnPoseBack) {
    TestCar* c = car("Car_0");
    // Behind the car's tail with a drawbar's gap.
    TestTrailer* t = trailer({0, 0, -4.4f});
    CameraController* cam = rig(c);
    frame(2);
    const Vec3 alonePose = viewLocal();
    ASSERT_TRUE(vec::approxEqual(alonePose, {0, 0, -6}));
    EXPECT_TRUE(wholeInView(*camera, *c));
    EXPECT_FALSE(wholeInView(*camera, *t)) << "the car's own view cannot show the trailer";

    c->setTrailer(t);
    frame(180);
    EXPECT_TRUE(wholeInView(*camera, *c));
    EXPECT_TRUE(wholeInView(*camera, *t));

    // Moved out along the preset's own direction for car and trailer together.
    const Vec3 towed = viewLocal();
    const Vec3 sized = cam->CameraPresets[0].GetLocalPosition(4.5f + 3.5f);
    // The cross product of two unit vectors has the sine of their angle as its length, so a value
    // near zero means that both lie on one line.
    EXPECT_LT(vec::magnitude(glm::cross(glm::normalize(towed), glm::normalize(sized))), 1e-4f);
    EXPECT_GE(vec::magnitude(towed), vec::magnitude(sized) - 1e-4f);

    // The view glides there rather than jumping.
    c->setTrailer(nullptr);
    frame();
    // One frame after uncoupling the view must still be on its way back.
    EXPECT_GT(vec::distance(viewLocal(), alonePose), 0.1f);
    frame(240);
    EXPECT_TRUE(vec::approxEqual(viewLocal(), alonePose));
    // Aimed at the car's own centre again.
    EXPECT_TRUE(vec::approxEqual(cam->transform().position(),
                                 c->transform().transformPoint(c->Bounds().center())));
}

TEST_F(ChaseCamera, AViewFromOnBoardKeepsItsPoseWhenATrailerCouples) {
    Prefs::SetInt("CameraIndex0", 1);
    TestCar* c = car("Car_0");
    TestTrailer* t = trailer({0, 0, -4.4f});
    CameraController* cam = rig(c);
    // The second view becomes a bonnet view, inside the car's box.
    CameraPreset& bonnet = cam->CameraPresets[1];
    // Both ends get the same position, so adding the trailer's size cannot shift the pose. What
    // the checks below can catch is the view being moved out, or aimed at car and trailer
    // together.
    bonnet.GetMinLocalPosition = bonnet.GetMaxLocalPosition = {0, 0.3f, 1.2f};
    frame(120);
    ASSERT_EQ(cam->ActivePresetIndex, 1);
    const Vec3 pose = viewLocal();
    ASSERT_TRUE(vec::approxEqual(pose, {0, 0.3f, 1.2f}));
    c->setTrailer(t);
    frame(120);
    EXPECT_TRUE(vec::approxEqual(viewLocal(), pose));
    EXPECT_TRUE(vec::approxEqual(cam->transform().position(),
                                 c->transform().transformPoint(c->Bounds().center())));
}

}  // namespace
}  // namespace playertest
