/*
 * Checks how physics components pass through JSON. A component writes its fields through a saving
 * reflector, a second one loads them back, and hand-written JSON covers enum names, infinity and
 * bad values. Problems are collected as errors in a shared context, which the tests inspect after
 * each load. Components must be registered before the registry is asked for them by name.
 */
#include "engine/core/component_registry.h"
#include "engine/core/reflect.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/wheel_collider.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;

TEST(PhysicsReflect, ComponentsRegisterAndRoundTripTheirFields) {
    registerPhysicsComponents();
    ASSERT_NE(ComponentRegistry::instance().find("WheelCollider"), nullptr);
    ASSERT_NE(ComponentRegistry::instance().find("RigidBody"), nullptr);

    GameObject a, b;
    auto* src = a.addComponent<WheelCollider>();
    src->setRadius(0.31f);
    src->setSuspensionSpring({42000.0f, 3000.0f, 0.4f});
    src->setSidewaysFriction({0.25f, 1.1f, 0.6f, 0.7f, 0.9f});
    // One context serves every reflector in this test and errors pile up in it, so the final count
    // of one holds only because the earlier loads left it empty.
    ReflectContext ctx;
    Json out = Json::object();
    Reflector save(out, ctx);
    src->reflect(save);
    auto* dst = b.addComponent<WheelCollider>();
    Reflector load(out, "", ctx);
    dst->reflect(load);
    EXPECT_TRUE(ctx.errors.empty());
    EXPECT_FLOAT_EQ(dst->radius(), 0.31f);
    EXPECT_FLOAT_EQ(dst->suspensionSpring().spring, 42000.0f);
    EXPECT_FLOAT_EQ(dst->suspensionSpring().targetPosition, 0.4f);
    EXPECT_FLOAT_EQ(dst->sidewaysFriction().stiffness, 0.9f);

    // JSON has no literal for infinity, so it travels as the string "inf". Fields left out of the
    // object raise no error.
    Json joint = {{"xMotion", "Limited"}, {"breakForce", "inf"}, {"linearLimit", {{"limit", 0.5}}}};
    auto* j = b.addComponent<ConfigurableJoint>();
    Reflector jl(joint, "", ctx);
    j->reflect(jl);
    EXPECT_TRUE(ctx.errors.empty());
    EXPECT_EQ(j->xMotion, JointMotion::Limited);
    EXPECT_FLOAT_EQ(j->linearLimit.limit, 0.5f);
    EXPECT_TRUE(std::isinf(j->breakForce()));

    Json bad = {{"xMotion", "Wobbly"}};
    Reflector bl(bad, "/j", ctx);
    j->reflect(bl);
    EXPECT_EQ(ctx.errors.size(), 1u);
}

TEST(PhysicsReflect, SizesAndMassesPastAnyLevelAreLoadErrors) {
    registerPhysicsComponents();
    struct Case {
        const char* type;
        const char* field;
        Json value;
    };
    // Each row holds one bad field, so exactly one error is expected. "inf", accepted above as a
    // break force, is out of range as a mass.
    const Case cases[] = {
        {"BoxCollider", "size", Json::array({1, 1e30, 1})},
        {"BoxCollider", "center", Json::array({0, -1e9, 0})},
        {"SphereCollider", "radius", -1},
        {"CapsuleCollider", "height", 1e20},
        {"RigidBody", "mass", 0},
        {"RigidBody", "mass", "inf"},
        {"RigidBody", "drag", -2},
        {"WheelCollider", "radius", 1e6},
        {"WheelCollider", "mass", 0},
        {"WheelCollider", "suspensionDistance", 1e9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field);
        const auto* info = ComponentRegistry::instance().find(c.type);
        ASSERT_NE(info, nullptr);
        GameObject o;
        Component* comp =
            o.addComponent(ComponentRegistry::instance().create(*info), info->hookMask);
        ReflectContext ctx;
        ctx.file = "level.scene.json";
        const Json in = {{c.field, c.value}};
        Reflector r(in, "/objects/0/components/0", ctx);
        comp->reflect(r);
        ASSERT_EQ(ctx.errors.size(), 1u);
        // rfind with position 0 matches only at the start, making this a prefix test: the message
        // must open with file, path and field, as in "level.scene.json:
        // /objects/0/components/0/mass: out of range".
        EXPECT_EQ(ctx.errors[0].rfind(std::string("level.scene.json: /objects/0/components/0/") +
                                          c.field + ": out of range",
                                      0),
                  0u)
            << ctx.errors[0];
    }
}
