// Collision damage on a small floating car: the strength threshold, the
// time gate, largest-not-sum per part, the mass factor, records that do
// not point into the body, and the dents on the car's own mesh.

#include "damage_fixture.h"
#include "engine/physics/convex_mesh_collider.h"
#include "kit/vehicle/moveable_do.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace damage_test {
namespace {

TEST(VehicleDamageController, FindsPartsMeshesAndTheBodyCentre) {
    DamageRig rig;
    auto* engine = rig.addPart("Engine", Vec3(0, 0.5f, 1.5f));
    auto* moveable = rig.addPart<MoveableDO>("Bumper", Vec3(0, 0.3f, 2));
    rig.settle();
    const VehicleDamageController& d = *rig.damage;
    ASSERT_EQ(d.DamageableObjects().size(), 2u);
    EXPECT_EQ(d.DamageableObjects()[0].DamageableObject.get(), engine);
    ASSERT_EQ(d.MoveObjects().size(), 1u);
    EXPECT_EQ(d.MoveObjects()[0].get(), moveable);
    ASSERT_EQ(d.DamageableMeshes().size(), 1u);
    EXPECT_NEAR(glm::length(d.LocalCenterPoint() - Vec3(0, 0.5f, 0)), 0, 1e-4f);
    // The renderer now draws the car's own copy, not the shared mesh.
    auto* r = rig.bodyObject->getComponent<MeshRenderer>();
    EXPECT_NE(r->mesh.get(), rig.sharedMesh.get());
    EXPECT_EQ(r->mesh.get(), d.DamageableMeshes()[0].Mesh.get());
}

struct ThresholdCase {
    float speed;
    float damageFactor;
    bool handled;
};

TEST(VehicleDamageController, StrengthMustPassOneTimesTheDamageFactor) {
    const ThresholdCase cases[] = {
        {0.9f, 1, false}, {1.1f, 1, true}, {1.0f, 1, false}, {0.9f, 2, true}, {1.9f, 0.5f, false}};
    for (const ThresholdCase& c : cases) {
        DamageRig rig;
        rig.damage->DamageFactor = c.damageFactor;
        rig.settle();
        int records = 0;
        rig.damage->OnDamageAction.subscribe([&](const DamageData&) { ++records; });
        rig.damage->onContactBegan(rig.frontHit(c.speed));
        const bool handled = rig.damage->LastHitTime() > 0;
        EXPECT_EQ(handled, c.handled) << "speed " << c.speed << " factor " << c.damageFactor;
        EXPECT_EQ(records > 0, c.handled) << "speed " << c.speed;
    }
}

TEST(VehicleDamageController, AContinuingContactCountsItsImpulse) {
    DamageRig rig;
    auto* part = rig.addPart("Probe", Vec3(0, 0.5f, 2));
    rig.settle();
    Collision c = rig.frontHit(0.2f);
    c.impulse = Vec3(0, 0, -20000);  // 20 after the 0.001 scale, into the body
    rig.damage->onContactBegan(c);   // a new contact only counts its speed
    EXPECT_EQ(rig.damage->LastHitTime(), 0);
    rig.damage->onContactOngoing(c);
    EXPECT_GT(rig.damage->LastHitTime(), 0);
    // The impulse is the force: 20 × q 0.6 at the part.
    EXPECT_NEAR(part->Health, 100 - 12, 1e-3f);
}

TEST(VehicleDamageController, ACollisionSoonAfterAHandledOneIsIgnored) {
    DamageRig rig;
    rig.settle();
    int records = 0;
    rig.damage->OnDamageAction.subscribe([&](const DamageData&) { ++records; });
    rig.damage->onContactBegan(rig.frontHit(5));
    ASSERT_EQ(records, 1);
    const float first = rig.damage->LastHitTime();
    rig.step(2);  // 0.04 s later
    rig.damage->onContactBegan(rig.frontHit(5));
    rig.step(1);  // 0.06 s
    rig.damage->onContactBegan(rig.frontHit(5));
    EXPECT_EQ(records, 1);
    EXPECT_EQ(rig.damage->LastHitTime(), first);
    rig.step(3);  // 0.12 s
    rig.damage->onContactBegan(rig.frontHit(5));
    EXPECT_EQ(records, 2);
}

TEST(VehicleDamageController, UsesAtMostMaxContactPoints) {
    DamageRig rig;
    rig.settle();
    int records = 0;
    rig.damage->OnDamageAction.subscribe([&](const DamageData&) { ++records; });
    rig.damage->onContactBegan(rig.frontHit(5, 4));
    EXPECT_EQ(records, 2);
}

TEST(VehicleDamageController, ContactsBeyondTheRecordsAreSpreadOverThePatch) {
    // A face on a wall comes as the patch's four corners; three records take
    // a left corner, the middle (one corner of each side) and a right corner.
    DamageRig rig;
    rig.damage->MaxContactPoints = 3;
    rig.settle();
    std::vector<Vec3> points;
    rig.damage->OnDamageAction.subscribe([&](const DamageData& d) {
        points.push_back(rig.root->transform().inverseTransformPoint(d.DamagePoint));
    });
    Collision c = rig.frontHit(10);
    const Vec3 corners[4] = {{-1, 0, 2}, {1, 1, 2}, {1, 0, 2}, {-1, 1, 2}};
    c.contactCount = 4;
    for (int i = 0; i < 4; ++i) c.contacts[size_t(i)] = {rig.world_(corners[i]), {0, 0, -1}, 0};
    rig.damage->onContactBegan(c);
    ASSERT_EQ(points.size(), 3u);
    std::sort(points.begin(), points.end(), [](const Vec3& a, const Vec3& b) { return a.x < b.x; });
    EXPECT_NEAR(points[0].x, -1, 1e-4f);
    EXPECT_NEAR(glm::length(points[1] - Vec3(0, 0.5f, 2)), 0, 1e-4f);
    EXPECT_NEAR(points[2].x, 1, 1e-4f);
}

TEST(VehicleDamageController, APartTakesTheLargestDamageOfACollisionNotTheSum) {
    DamageRig rig;
    auto* part = rig.addPart("Probe", Vec3(0, 0.5f, 2));
    rig.settle();
    // At the part the fall-off is 1 and q is 0.6: damage = 0.6 × strength.
    rig.damage->SetDamage(rig.frontRecord(10 / 0.6f));
    rig.damage->SetDamage(rig.frontRecord(14 / 0.6f));
    EXPECT_EQ(part->Health, 100);  // nothing until the collision is finalised
    rig.damage->FinalizeDamage();
    EXPECT_NEAR(part->Health, 86, 1e-3f);
    rig.damage->FinalizeDamage();  // collected damage starts over
    EXPECT_NEAR(part->Health, 86, 1e-3f);
}

struct MassCase {
    float otherMass;
    bool kinematic;
    float factor;
};

TEST(VehicleDamageController, LightBodiesCountByTheRootOfTheirMassRatio) {
    const MassCase cases[] = {{40, false, 0.2f},
                              {100, false, std::sqrt(0.1f)},
                              {110, false, 1.0f},
                              {5000, false, 1.0f},
                              {40, true, 1.0f}};
    for (const MassCase& c : cases) {
        DamageRig rig;
        auto* part = rig.addPart("Probe", Vec3(0, 0.5f, 2));
        GameObject* other = rig.world.createObject("Other");
        other->transform().setPosition(Vec3(50, 0, 0));
        auto* rb = other->addComponent<RigidBody>();
        rb->setMass(c.otherMass);
        rb->setKinematic(c.kinematic);
        rb->setUseGravity(false);
        rig.settle();
        float seen = -1;
        rig.damage->OnDamageAction.subscribe([&](const DamageData& d) { seen = d.MassFactor; });
        Collision hit = rig.frontHit(10);
        hit.rigidBody = rb;
        rig.damage->onContactBegan(hit);
        EXPECT_NEAR(seen, c.factor, 1e-5f) << "mass " << c.otherMass;
        EXPECT_NEAR(part->Health, 100 - 0.6f * 10 * c.factor, 1e-3f) << "mass " << c.otherMass;
    }
}

struct AimCase {
    const char* what;
    Vec3 force;
    Vec3 normal;
    bool deals;
};

TEST(VehicleDamageController, OnlyRecordsAimedIntoTheBodyDealDamage) {
    const AimCase cases[] = {
        {"straight in", {0, 0, -10}, {0, 0, -1}, true},
        {"straight out", {0, 0, 10}, {0, 0, -1}, false},
        {"along the surface", {10, 0, 0}, {0, 0, -1}, false},
        {"normal facing out", {0, 0, -10}, {0, 0, 1}, false},
        {"nearly grazing", {10, 0, -0.3f}, {0, 0, -1}, false},
        {"forty-five degrees", {7, 0, -7}, {0, 0, -1}, true},
    };
    for (const AimCase& c : cases) {
        DamageRig rig;
        auto* part = rig.addPart("Probe", Vec3(0, 0.5f, 2));
        rig.settle();
        int records = 0;
        rig.damage->OnDamageAction.subscribe([&](const DamageData&) { ++records; });
        DamageData d = rig.frontRecord(0);
        d.DamageForce = c.force;
        d.SurfaceNormal = c.normal;
        rig.damage->SetDamage(d);
        rig.damage->FinalizeDamage();
        EXPECT_EQ(records == 1, c.deals) << c.what;
        EXPECT_EQ(part->Health < 100, c.deals) << c.what;
        EXPECT_EQ(rig.damage->MaxDisplacement() > 0, c.deals) << c.what;
    }
}

TEST(VehicleDamageController, DentsTheFrontBackwardsByTheWorkedOutAmount) {
    DamageRig rig;
    rig.settle();
    const MeshAsset* own = rig.damage->DamageableMeshes()[0].Mesh.get();
    const uint64_t revision = own->mesh().revision();
    rig.damage->onContactBegan(rig.frontHit(10));
    EXPECT_EQ(own->mesh().revision(), revision + 1);
    // At the contact: force 10 × (q 0.6 × 0.01) × fall-off 1 × DeformMultiplier 0.3.
    const Vec3 contact(0, 0.5f, 2.0f);
    float best = 1e9f;
    Vec3 moved(0);
    const auto& rest = rig.damage->DamageableMeshes()[0].RestVerts;
    for (size_t i = 0; i < rest.size(); ++i)
        if (float d = glm::length(rest[i] - contact); d < best) {
            best = d;
            moved = own->mesh().positions[i] - rest[i];
        }
    ASSERT_LT(best, 1e-4f);
    EXPECT_NEAR(moved.z, -10 * 0.006f * 0.3f, 2e-4f);
    EXPECT_NEAR(moved.x, 0, 1e-6f);
    // The back face, 4 m away, is untouched; the shared mesh too.
    EXPECT_NEAR(rig.damage->MaxDisplacement(), 10 * 0.006f * 0.3f, 2e-4f);
    for (size_t i = 0; i < rest.size(); ++i)
        if (rest[i].z < 0) {
            EXPECT_EQ(own->mesh().positions[i], rest[i]);
        }
    EXPECT_EQ(rig.sharedMesh->mesh().positions, rest);
    // Normals follow the dent and stay unit length.
    for (const Vec3& n : own->mesh().normals) EXPECT_NEAR(glm::length(n), 1, 1e-4f);
}

TEST(VehicleDamageController, EachChangedMeshIsUploadedOncePerCollision) {
    DamageRig rig;
    rig.settle();
    const Mesh& own = rig.damage->DamageableMeshes()[0].Mesh->mesh();
    const uint64_t revision = own.revision();
    rig.damage->onContactBegan(rig.frontHit(10, 2));
    EXPECT_EQ(own.revision(), revision + 1);
    // Where the two contacts' dents overlap they add up; the parts' damage does not.
    EXPECT_GT(rig.damage->MaxDisplacement(), 10 * 0.006f * 0.3f);
    EXPECT_LT(rig.damage->MaxDisplacement(), 2 * 10 * 0.006f * 0.3f);
}

TEST(VehicleDamageController, CarsSharingAMeshDentOnlyTheirOwnCopy) {
    MeshAsset shared(bodyMesh());
    DamageRig a(Vec3(0, 10, 0), &shared);
    DamageRig b(Vec3(0, 10, 0), &shared);
    a.settle();
    b.settle();
    a.damage->onContactBegan(a.frontHit(20));
    EXPECT_GT(a.damage->MaxDisplacement(), 0.01f);
    EXPECT_EQ(b.damage->MaxDisplacement(), 0);
    EXPECT_EQ(b.damage->DamageableMeshes()[0].Mesh->mesh().positions, shared.mesh().positions);
    // A removed controller hands the renderer its shared mesh back.
    auto* r = a.bodyObject->getComponent<MeshRenderer>();
    a.world.destroy(a.damage);
    a.step(1);
    EXPECT_EQ(r->mesh.get(), &shared);
}

TEST(VehicleDamageController, MeshesWhoseBoundsMissTheDamageCubeAreSkipped) {
    // Radius at strength 10: 3 × 10 / 50 = 0.6 m; the cube's half edge 0.3 m.
    // Far out on a level as well, where world coordinates round coarsely.
    for (const Vec3 at : {Vec3(0, 10, 0), Vec3(1500, 10, -1200)})
        for (const float gap : {0.25f, 0.295f, 0.305f, 0.35f}) {
            DamageRig rig(at);
            rig.world.beginBatch();
            GameObject* side = rig.world.createObject("Side", &rig.root->transform());
            side->transform().setLocalPosition(Vec3(1.0f + gap + 1.0f, 0, 0));  // grid spans x ±1
            auto asset = std::make_unique<MeshAsset>(bodyMesh(5));
            side->addComponent<MeshRenderer>()->mesh.reset(asset.get());
            rig.world.endBatch();
            rig.settle();
            ASSERT_EQ(rig.damage->DamageableMeshes().size(), 2u);
            // The hit is at the body's right edge; the side mesh's nearest vertex
            // is `gap` away in x, well inside the radius.
            DamageData d = rig.frontRecord(10, Vec3(1.0f, 0.5f, 2.0f));
            rig.damage->SetDamage(d);
            rig.damage->FinalizeDamage();
            const DamageMeshData& rec = rig.damage->DamageableMeshes()[1];
            const bool touched = rec.Verts != rec.RestVerts;
            EXPECT_EQ(touched, gap < 0.3f) << "gap " << gap << " at x " << at.x;
        }
}

// The vertices a record at `local` of strength m reaches: every one nearer
// than its radius, worked out over the whole mesh.
std::vector<size_t> InReach(const DamageRig& rig, const Vec3& local, float m) {
    const DamageMeshData& rec = rig.damage->DamageableMeshes()[0];
    const Vec3 p = rig.bodyObject->transform().inverseTransformPoint(rig.world_(local));
    const float radius =
        rig.damage->MaxDeformRadiusInMaxMag * m / rig.damage->MaxCollisionMagnitude;
    std::vector<size_t> out;
    for (size_t i = 0; i < rec.Verts.size(); ++i) {
        const Vec3 d = rec.Verts[i] - p;
        if (glm::dot(d, d) < radius * radius) out.push_back(i);
    }
    return out;
}

std::vector<size_t> Moved(const DamageMeshData& rec, const std::vector<Vec3>& before) {
    std::vector<size_t> out;
    for (size_t i = 0; i < rec.Verts.size(); ++i)
        if (rec.Verts[i] != before[i]) out.push_back(i);
    return out;
}

TEST(VehicleDamageController, ADentMovesEveryVertexInReachAlsoOnesEarlierDentsPushedIn) {
    // A fine front grid (41 × 41 vertices, 5 cm apart); strong hits at the
    // middle push it in by far more than that, then weak ones must find the
    // vertices where they now lie, and miss them where they used to be.
    MeshAsset fine(bodyMesh(41));
    DamageRig rig(Vec3(0, 10, 0), &fine);
    rig.settle();
    const DamageMeshData& rec = rig.damage->DamageableMeshes()[0];
    ASSERT_EQ(rec.Verts.size(), 2u * 41 * 41);
    for (int i = 0; i < 14; ++i) {
        rig.damage->SetDamage(rig.frontRecord(15, Vec3(0.05f * float(i % 3), 0.5f, 2.0f)));
        rig.damage->FinalizeDamage();
    }
    ASSERT_GT(rig.damage->MaxDisplacement(), 0.2f);
    // The front grid's vertex at column i, row j, where it lies now.
    const auto at = [&rec](int i, int j) { return rec.Verts[size_t(j * 41 + i)]; };
    struct Probe {
        Vec3 at;
        float m;
        bool reaches;
    };
    const Probe probes[] = {
        {{0, 0.5f, 2.0f}, 2, false},  // the old surface: the middle left it
        {at(20, 20), 2, true},        // the middle, deep in the dent
        {at(28, 20), 3, true},        // its slope
        {at(40, 0), 1.5f, true},      // a corner the big dents never reached
        {at(10, 36) + Vec3(0, 0, 0.02f), 6, true},
    };
    for (const Probe& probe : probes) {
        const std::vector<size_t> reach = InReach(rig, probe.at, probe.m);
        EXPECT_EQ(!reach.empty(), probe.reaches) << probe.at.z;
        const std::vector<Vec3> before = rec.Verts;
        rig.damage->SetDamage(rig.frontRecord(probe.m, probe.at));
        // Every vertex in reach is dented (at the very rim by next to
        // nothing), and no other moves.
        EXPECT_EQ(rec.Region.MovedCount(), reach.size()) << probe.at.z;
        const std::vector<size_t> moved = Moved(rec, before);
        EXPECT_TRUE(std::includes(reach.begin(), reach.end(), moved.begin(), moved.end()))
            << probe.at.z;
        EXPECT_GE(2 * moved.size(), reach.size()) << probe.at.z;
        rig.damage->FinalizeDamage();
    }
}

// A record after the car moved or turned (between two records, as a moved
// part would) dents around where it hits the body now, not where that point
// lay before the move.
TEST(VehicleDamageController, ARecordAfterTheCarMovedDentsWhereItHitsNow) {
    struct Move {
        const char* what;
        Vec3 by;     ///< m
        float turn;  ///< degrees about the vertical
    };
    const Move moves[] = {{"not moved", Vec3(0), 0},
                          {"slid sideways", Vec3(0.3f, 0, 0), 0},
                          {"turned a little", Vec3(0), 4},
                          {"far along the road", Vec3(800, 0, -600), 0}};
    for (const Move& m : moves) {
        DamageRig rig;
        rig.settle();
        const DamageMeshData& rec = rig.damage->DamageableMeshes()[0];
        rig.damage->SetDamage(rig.frontRecord(6, Vec3(-0.6f, 0.5f, 2.0f)));
        Transform& root = rig.root->transform();
        root.setPosition(root.position() + m.by);
        root.setRotation(root.rotation() * glm::angleAxis(glm::radians(m.turn), Vec3(0, 1, 0)));
        const Vec3 local(0.5f, 0.5f, 2.0f);
        const std::vector<size_t> reach = InReach(rig, local, 4);
        ASSERT_FALSE(reach.empty()) << m.what;
        const std::vector<Vec3> before = rec.Verts;
        rig.damage->SetDamage(rig.frontRecord(4, local));
        const std::vector<size_t> moved = Moved(rec, before);
        EXPECT_FALSE(moved.empty()) << m.what;
        EXPECT_TRUE(std::includes(reach.begin(), reach.end(), moved.begin(), moved.end()))
            << m.what;
        rig.damage->FinalizeDamage();
    }
}

TEST(VehicleDamageController, AConvexColliderOnTheMeshFollowsTheDent) {
    DamageRig rig;
    rig.world.beginBatch();
    auto* hull = rig.bodyObject->addComponent<ConvexMeshCollider>();
    hull->setPoints({{-1, 0, -2}, {1, 0, -2}, {0, 1, -2}, {0, 0, 2}});
    rig.world.endBatch();
    rig.settle();
    const DamageMeshData& rec = rig.damage->DamageableMeshes()[0];
    EXPECT_EQ(rec.MeshShape.get(), hull);
    EXPECT_EQ(hull->points(), rec.RestVerts);  // the hull took the car's own mesh
    EXPECT_EQ(rig.damage->DamageableMeshes().size(), 1u);
    rig.damage->onContactBegan(rig.frontHit(20));
    EXPECT_NE(hull->points(), rec.RestVerts);
    EXPECT_EQ(hull->points(), rec.Mesh->mesh().positions);
    rig.step(2);  // the body rebuilds with the dented hull
}

TEST(VehicleDamageController, IgnoredSubtreesKeepTheirMeshes) {
    DamageRig rig;
    rig.world.beginBatch();
    GameObject* wheel = rig.world.createObject("Wheel", &rig.root->transform());
    GameObject* tyre = rig.world.createObject("Tyre", &wheel->transform());
    auto asset = std::make_unique<MeshAsset>(bodyMesh(3));
    tyre->addComponent<MeshRenderer>()->mesh.reset(asset.get());
    wheel->addComponent<MeshRenderer>()->mesh.reset(asset.get());
    rig.damage->IgnoreFindInChildsMeshesAndColliders.emplace_back(&wheel->transform());
    rig.world.endBatch();
    rig.settle();
    // The wheel's own mesh still dents; only what is below it is left out.
    EXPECT_EQ(rig.damage->DamageableMeshes().size(), 2u);
    EXPECT_EQ(tyre->getComponent<MeshRenderer>()->mesh.get(), asset.get());
}

}  // namespace
}  // namespace damage_test
