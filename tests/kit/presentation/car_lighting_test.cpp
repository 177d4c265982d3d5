// The car's lamps: headlight toggle, brake and reversing lamps following the
// car, turn signals and hazards blinking on a fixed rhythm, glow fades,
// broken lamps, and the forwarding to an additional lighting.

#include "kit/presentation/car_lighting.h"
#include "engine/render/light.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_renderer.h"
#include "kit/presentation/light_object.h"
#include "kit/vehicle/vehicle_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace vehicle_test;

constexpr float kFrame = 1.0f / 60.0f;

class Lamps : public ::testing::Test {
protected:
    void SetUp() override {
        onMaterial->emission = {2, 0.1f, 0.1f, 1};
        car = rig.addCar();
        // The tests push the car forward themselves with EngineStep or SetCurrentGear, so its
        // state changes at a known point and the frames in between only have to carry that state
        // to the lamps.
        car->runSteps = false;
        lighting = car->gameObject().addComponent<CarLighting>();
        head[0] = lamp("HeadL", CarLightType::Main, true);
        head[1] = lamp("HeadR", CarLightType::Main, true);
        brake = lamp("Brake", CarLightType::Brake, false, true);
        reverse = lamp("Reverse", CarLightType::Reverse);
        left[0] = lamp("LeftF", CarLightType::TurnLeft);
        left[1] = lamp("LeftR", CarLightType::TurnLeft);
        right[0] = lamp("RightF", CarLightType::TurnRight);
        right[1] = lamp("RightR", CarLightType::TurnRight);
        frames(1);  // first-frame set-up
    }

    // Nothing hands the new lamp to the lighting. Being a child of the car before the first frame
    // is what gets it sorted into a list, so a lamp created after SetUp would need its own check
    // that it is picked up. The dark material goes into slot 0, the slot that lit() reads, and a
    // beam is a Light on a child object, so its active state can be tested apart from the lamp's.
    LightObject* lamp(const char* name, CarLightType type, bool beam = false, bool soft = false) {
        GameObject* o = rig.world.createObject(name, &car->transform());
        auto* r = o->addComponent<MeshRenderer>();
        r->materials = {engine::Ref<MaterialAsset>(offMaterial.get())};
        auto* l = o->addComponent<LightObject>();
        l->CarLightType = type;
        l->OnLightMaterial.reset(onMaterial.get());
        l->IsSoftSwitch = soft;
        if (beam) {
            GameObject* b = rig.world.createObject("Beam", &o->transform());
            l->LightGO.reset(b->addComponent<Light>());
        }
        return l;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rig.world.frame(kFrame);
    }
    static bool on(const LightObject* l) { return l->LightIsOn(); }
    // Compares the material in slot 0 by pointer, which is a separate question from on(): a
    // soft-switch lamp is lit while it is off. The lamp needs a renderer with at least one
    // material.
    bool lit(const LightObject* l) const {
        return l->Renderer()->materials[0].get() == onMaterial.get();
    }

    // Both materials are declared before the rig, so they are destroyed after it. The renderers
    // and lamps in the rig's world point at them, and moving these lines below the rig would leave
    // those pointers dangling during teardown.
    std::unique_ptr<MaterialAsset> offMaterial = std::make_unique<MaterialAsset>();
    std::unique_ptr<MaterialAsset> onMaterial = std::make_unique<MaterialAsset>();
    Rig rig;
    CarProbe* car = nullptr;
    CarLighting* lighting = nullptr;
    LightObject* head[2]{};
    LightObject* brake = nullptr;
    LightObject* reverse = nullptr;
    LightObject* left[2]{};
    LightObject* right[2]{};
};

TEST_F(Lamps, SortsLampsByTypeAndStartsDark) {
    EXPECT_EQ(lighting->MainLights.size(), 2u);
    EXPECT_EQ(lighting->BrakeLights.size(), 1u);
    EXPECT_EQ(lighting->ReverseLights.size(), 1u);
    EXPECT_EQ(lighting->LeftTurnLights.size(), 2u);
    EXPECT_EQ(lighting->RightTurnLights.size(), 2u);
    EXPECT_EQ(lighting->Car(), car);
    // The brake lamp is missing from this list because it is soft-switched and shows the lit
    // material from the start.
    for (LightObject* l : {head[0], reverse, left[0], right[1]}) {
        EXPECT_FALSE(on(l));
        EXPECT_FALSE(lit(l));
    }
    EXPECT_FALSE(head[0]->LightGO->gameObject().activeSelf());
}

TEST_F(Lamps, HeadlightsToggleWithTheirBeams) {
    lighting->SwitchMainLights();
    EXPECT_TRUE(lighting->MainLightsIsOn());
    for (LightObject* l : head) {
        EXPECT_TRUE(on(l));
        EXPECT_TRUE(lit(l));
        EXPECT_TRUE(l->LightGO->gameObject().activeSelf());
    }
    lighting->SwitchMainLights();
    for (LightObject* l : head) {
        EXPECT_FALSE(lit(l));
        EXPECT_FALSE(l->LightGO->gameObject().activeSelf());
    }
}

TEST_F(Lamps, ACarWithoutHeadlightsIgnoresTheToggle) {
    // This object is not a child of the car and has no lamps, so its main list is empty and the
    // toggle must leave the flag false instead of recording a state that no lamp shows.
    GameObject* o = rig.world.createObject("Trailer");
    auto* bare = o->addComponent<CarLighting>();
    frames(1);
    bare->SwitchMainLights();
    EXPECT_FALSE(bare->MainLightsIsOn());
}

TEST_F(Lamps, BrakeLampsFollowTheBrakeAndFadeTheirGlow) {
    // A soft-switch lamp keeps the lit glass and fades its glow.
    EXPECT_TRUE(lit(brake));
    // The pedal value reaches the lamps in two stages: EngineStep turns it into CurrentBrake, then
    // the next frame compares the lamps with it. The assert between them tells a car that did not
    // brake from a lighting that did not notice.
    rig.control.BrakeReverseValue = 1;
    car->EngineStep(0.02f);
    ASSERT_GT(car->CurrentBrake(), 0);
    frames(1);
    EXPECT_TRUE(lighting->InBrake());
    EXPECT_TRUE(on(brake));
    EXPECT_TRUE(brake->IsFading());
    frames(2);
    // On at rate 10: about a third of the way after three frames; the glow
    // colour scales the lit material's emission.
    const float g = brake->GlowColor().r;
    // The bounds are fractions of the full red glow of 2, so they admit 0.4 to 1.2. A third of the
    // way is about 0.67.
    EXPECT_GT(g, 0.2f * 2);
    EXPECT_LT(g, 0.6f * 2);
    // This 2 is the red emission of the lit material, not the end of the glow range. A glow of
    // 0.67 puts 1.33 on the renderer, and the full glow of 2 puts 4 there.
    EXPECT_NEAR(brake->Renderer()->properties().emission.r, 2 * g, 1e-4f);
    frames(5);  // 0.13 s: done
    EXPECT_FALSE(brake->IsFading());
    EXPECT_FLOAT_EQ(brake->GlowColor().r, 2);

    rig.control.BrakeReverseValue = 0;
    car->EngineStep(0.02f);
    frames(1);
    EXPECT_FALSE(on(brake));
    // Together with the frame above this makes 25 frames, or 0.42 s, so the glow is still above
    // zero. The 8 frames below bring it to 0.55 s, past the end of the fade.
    frames(24);  // 0.4 s of the 0.5 s fade out
    EXPECT_TRUE(brake->IsFading());
    EXPECT_GT(brake->GlowColor().r, 0);
    frames(8);
    EXPECT_FALSE(brake->IsFading());
    EXPECT_FLOAT_EQ(brake->GlowColor().r, 0);
}

TEST_F(Lamps, ReversingLampsFollowTheGearAndTheCar) {
    car->SetCurrentGear(-1);
    // No frame runs between the gear change and this check, so the lamp has to switch inside the
    // SetCurrentGear call.
    EXPECT_TRUE(on(reverse));
    car->SetCurrentGear(1);
    EXPECT_FALSE(on(reverse));
    car->SetCurrentGear(-1);
    ASSERT_TRUE(on(reverse));
    // A new car switches them off and stops listening to the old one.
    CarProbe* old = car;
    CarProbe* other = rig.addCar(Vec3(10, 0.6f, 0));
    lighting->SetCar(other);
    EXPECT_FALSE(on(reverse));
    old->SetCurrentGear(1);
    old->SetCurrentGear(-1);
    EXPECT_FALSE(on(reverse));
}

TEST_F(Lamps, SignalsBlinkHalfASecondOnHalfAsecondOff) {
    lighting->TurnsEnable(TurnsStates::Left);
    EXPECT_EQ(lighting->CurrentTurnsState(), TurnsStates::Left);
    EXPECT_TRUE(on(left[0]) && on(left[1]));
    EXPECT_FALSE(on(right[0]));
    // The checks fall at 29, 31, 59 and 61 frames, one frame either side of 0.5 s and 1 s, so
    // rounding in the summed frame times cannot move a blink across them.
    frames(29);  // 0.48 s
    EXPECT_TRUE(on(left[0]));
    frames(2);  // 0.52 s
    EXPECT_FALSE(on(left[0]));
    frames(28);  // 0.98 s
    EXPECT_FALSE(on(left[1]));
    frames(2);
    EXPECT_TRUE(on(left[1]));

    // Right replaces left; pressing right again stops it with every lamp off.
    lighting->TurnsEnable(TurnsStates::Right);
    EXPECT_FALSE(on(left[0]) || on(left[1]));
    EXPECT_TRUE(on(right[0]) && on(right[1]));
    frames(10);
    lighting->TurnsEnable(TurnsStates::Right);
    EXPECT_EQ(lighting->CurrentTurnsState(), TurnsStates::Off);
    frames(90);
    for (LightObject* l : {left[0], left[1], right[0], right[1]}) EXPECT_FALSE(on(l));
}

TEST_F(Lamps, HazardsBlinkBothSidesTogether) {
    std::vector<std::pair<CarLightType, bool>> raised;
    // The recorder must be subscribed before the hazards start, or the first event is missed. Four
    // half periods pass, yet two events are expected: blinking raises none, and the hazards are
    // reported as TurnRight, once on and once off.
    lighting->OnSetActiveLight.subscribe([&](CarLightType t, bool v) { raised.push_back({t, v}); });
    lighting->TurnsEnable(TurnsStates::Alarm);
    for (int half = 0; half < 4; ++half) {
        const bool expectOn = half % 2 == 0;
        for (LightObject* l : {left[0], left[1], right[0], right[1]})
            EXPECT_EQ(on(l), expectOn) << "half " << half;
        frames(30);
    }
    lighting->TurnsEnable(TurnsStates::Alarm);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0], std::make_pair(CarLightType::TurnRight, true));
    EXPECT_EQ(raised[1], std::make_pair(CarLightType::TurnRight, false));
}

TEST_F(Lamps, ABrokenLampGoesDarkForGood) {
    lighting->SwitchMainLights();
    ASSERT_TRUE(on(head[0]));
    head[0]->Kill();
    EXPECT_FALSE(on(head[0]));
    EXPECT_FALSE(head[0]->LightGO->gameObject().activeSelf());
    // The first press turns the pair off and the second turns it on again. The intact lamp comes
    // back, which proves that the command went out and that the broken lamp ignored it.
    lighting->SwitchMainLights();
    lighting->SwitchMainLights();
    EXPECT_FALSE(on(head[0]));
    EXPECT_FALSE(head[0]->LightGO->gameObject().activeSelf());
    EXPECT_TRUE(on(head[1]));
}

TEST_F(Lamps, EverySwitchingIsRepeatedOnTheAdditionalLighting) {
    GameObject* trailer = rig.world.createObject("Trailer");
    auto* extra = trailer->addComponent<CarLighting>();
    // These lamps get neither a renderer nor a beam, so on() is the check that works for them and
    // lit() must not be called.
    auto mk = [&](const char* name, CarLightType type) {
        GameObject* o = rig.world.createObject(name, &trailer->transform());
        auto* l = o->addComponent<LightObject>();
        l->CarLightType = type;
        return l;
    };
    LightObject* tail = mk("Tail", CarLightType::Main);
    LightObject* stop = mk("Stop", CarLightType::Brake);
    LightObject* back = mk("Back", CarLightType::Reverse);
    LightObject* tl = mk("Left", CarLightType::TurnLeft);
    LightObject* tr = mk("Right", CarLightType::TurnRight);
    // The second lighting needs a frame to collect its lamps before anything is forwarded to it.
    // It has no car of its own, so whatever its lamps do below comes through the forwarding.
    frames(1);
    lighting->SetAdditionalLighting(extra);

    lighting->SwitchMainLights();
    EXPECT_TRUE(on(tail));
    rig.control.BrakeReverseValue = 1;
    car->EngineStep(0.02f);
    frames(1);
    EXPECT_TRUE(on(stop));
    car->SetCurrentGear(-1);
    EXPECT_TRUE(on(back));
    lighting->TurnsEnable(TurnsStates::Right);
    EXPECT_TRUE(on(tr));
    EXPECT_FALSE(on(tl));
    EXPECT_EQ(extra->CurrentTurnsState(), TurnsStates::Right);
    frames(31);
    EXPECT_FALSE(on(tr));

    lighting->SwithOffAllLights();
    for (LightObject* l : {tail, stop, back, tl, tr}) EXPECT_FALSE(on(l));
    EXPECT_EQ(extra->CurrentTurnsState(), TurnsStates::Off);
    // One press lights the headlights again after everything went off.
    lighting->SwitchMainLights();
    EXPECT_TRUE(on(head[0]));
    EXPECT_TRUE(on(tail));

    // A chain that loops back stops instead of recursing.
    extra->SetAdditionalLighting(lighting);
    // The headlights were on, so a single toggle on each lighting leaves both dark. A call that
    // travelled round the loop and toggled the first lighting again would light its lamps.
    lighting->SwitchMainLights();
    EXPECT_FALSE(on(head[0]));
    EXPECT_FALSE(on(tail));
}

}  // namespace
