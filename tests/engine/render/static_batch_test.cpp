// Merging still geometry into cells and riders into their anchor's space:
// which renderers join, which draws come out, and how a renderer leaves
// when it changes.

#include "engine/render/static_batch.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_components.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

using State = MeshRenderer::BatchState;

// Stands in for a rigid body: a component that moves its object.
class Mover : public Component {
public:
    // Makes the object count as one that moves itself, so renderers below it merge into a part
    // anchored to it instead of into a world-space cell. The riders test relies on this: the car
    // carries a Mover and is the expected anchor right from the first update.
    bool movesObject() const override { return true; }
};

constexpr size_t kBoxVertices = 24;  // a box's four corners on each of six faces

// Drives a StaticBatch directly, with no renderer attached: a test adds boxes, calls update() and
// reads the outcome from parts(), stats() and the batch state of the renderers. All boxes made by
// add() share one mesh, so sizes can be checked as multiples of kBoxVertices.
class StaticBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerRenderComponents();
        box = std::make_unique<MeshAsset>(makeBox({1, 1, 1}, Color::white()));
        grey = std::make_unique<MaterialAsset>();
        red = std::make_unique<MaterialAsset>();
        // The material's fields are set first and then taken over with apply(); the same order is
        // kept for the glass below.
        red->color = {1, 0, 0, 1};
        red->apply();
        glass = std::make_unique<MaterialAsset>();
        glass->transparent = true;
        glass->apply();
    }
    // The parent is set before the local position, so `at` is relative to the parent when there is
    // one and a world position otherwise. The mesh and material stay owned by the fixture. The
    // renderer is also recorded in `all`, the list that update() hands to the batch; one missing
    // from it would not be seen.
    MeshRenderer* add(const Vec3& at, MaterialAsset* material, GameObject* parent = nullptr) {
        GameObject* o = world.createObject("Piece");
        if (parent) o->transform().setParent(&parent->transform(), false);
        o->transform().setLocalPosition(at);
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh.reset(box.get());
        r->setMaterial(0, material);
        all.emplace_back(r);
        return r;
    }
    // Tests pass false when they change renderers the batch already knows, and true when a
    // newcomer should be picked up or a renderer that left is offered again.
    void update(bool lookForNew = true) { batch.update(all, lookForNew); }
    // The non-empty part holding `r`'s geometry, or null.
    const StaticBatch::Part* partOf(const MeshRenderer& r) const {
        // Finds the geometry by place, not by any record of membership: each run of 24 merged
        // vertices is posed by its part, boxed, and compared with the renderer's world bounds.
        // This needs a box's vertices to stay together in the merged mesh, and two boxes at the
        // same place could not be told apart.
        const Aabb want = r.worldBounds();
        for (const auto& p : batch.parts()) {
            if (p->mesh.indices.empty()) continue;
            glm::mat4 model;
            // Positions are stored in the part's own space, so a part that yields no pose cannot
            // be compared and is passed over.
            if (!p->pose(model)) continue;
            for (size_t v = 0; v + kBoxVertices <= p->mesh.positions.size(); v += kBoxVertices) {
                Aabb got;
                for (size_t k = 0; k < kBoxVertices; ++k)
                    got.grow(glm::vec3(model * glm::vec4(p->mesh.positions[v + k], 1.0f)));
                // The tolerance of a millimetre-sized 1e-3 absorbs rounding from posing the
                // vertices, yet is far below the spacing between the boxes in these tests.
                if (glm::length(got.min - want.min) < 1e-3f &&
                    glm::length(got.max - want.max) < 1e-3f)
                    return p.get();
            }
        }
        return nullptr;
    }
    int drawnParts() const { return batch.stats().parts; }

    World world;
    std::unique_ptr<MeshAsset> box;
    std::unique_ptr<MaterialAsset> grey, red, glass;
    std::vector<Ref<MeshRenderer>> all;
    // With cells 128 wide, x = 10 falls in cell 0, x = 300 in cell 2 (300 / 128 = 2.34) and x =
    // 400 in cell 3; the expected cell numbers below follow from this.
    StaticBatch batch{StaticBatchSettings{.cellSize = 128.0f}};
};

// Parts are split by cell and by material: a and b share grey in cell 0, c is red there, d is grey
// in cell 2, and e and f share red in cell 2. That makes four parts for six renderers.
TEST_F(StaticBatchTest, TwoMaterialsInTwoCellsGiveOneDrawEach) {
    MeshRenderer* a = add({10, 0, 10}, grey.get());
    MeshRenderer* b = add({30, 0, 40}, grey.get());
    MeshRenderer* c = add({20, 0, 20}, red.get());
    MeshRenderer* d = add({300, 0, 10}, grey.get());
    MeshRenderer* e = add({310, 0, 50}, red.get());
    MeshRenderer* f = add({320, 0, 60}, red.get());
    update();

    EXPECT_EQ(drawnParts(), 4);
    struct Case {
        MeshRenderer* r;
        const MaterialAsset* material;
        int cellX;
        size_t members;
    };
    for (const Case& k :
         {Case{a, grey.get(), 0, 2}, Case{b, grey.get(), 0, 2}, Case{c, red.get(), 0, 1},
          Case{d, grey.get(), 2, 1}, Case{e, red.get(), 2, 2}, Case{f, red.get(), 2, 2}}) {
        ASSERT_TRUE(k.r->inStaticBatch());
        const StaticBatch::Part* p = partOf(*k.r);
        ASSERT_NE(p, nullptr) << "its box is in a part, in world space";
        EXPECT_EQ(p->material, k.material);
        EXPECT_EQ(p->cellX, k.cellX);
        EXPECT_FALSE(p->anchored);
        EXPECT_EQ(p->mesh.positions.size(), k.members * kBoxVertices);
        // Indices are copied per member too, so a part with two boxes holds twice the index count
        // of the source mesh.
        EXPECT_EQ(p->mesh.indices.size(), k.members * box->mesh().indices.size());
    }
    const StaticBatch::Stats s = batch.stats();
    EXPECT_EQ(s.members, 6);
    // A box's uvs fit half floats: 24 bytes a vertex, 2 an index.
    EXPECT_EQ(s.mergedVertexBytes, 6 * kBoxVertices * 24);
    // Merging trades memory for draws: the six boxes take 6 × 24 × 24 = 3456 vertex bytes once
    // merged, against 576 for the single mesh they share.
    EXPECT_EQ(s.mergedIndexBytes, 6 * box->mesh().indices.size() * 2);
    EXPECT_EQ(s.sourceVertexBytes, kBoxVertices * 24) << "one shared box mesh";
}

// Each case spoils one condition before the first update, so the renderer must be Own, meaning it
// did not join, and not Left, which is for one that joined and then changed. The plain box is the
// control that shows merging was at work in the same update.
TEST_F(StaticBatchTest, OnlyPlainOpaqueStillRenderersJoin) {
    struct Case {
        std::string what;
        std::function<void(MeshRenderer&)> make;
    };
    const std::vector<Case> cases = {
        {"transparent material", [&](MeshRenderer& r) { r.setMaterial(0, glass.get()); }},
        {"colour override",
         [](MeshRenderer& r) {
             r.setEmission({1, 0, 0, 1});
         }},
        {"flagged dynamic", [](MeshRenderer& r) { r.dynamic = true; }},
        {"switched off", [](MeshRenderer& r) { r.setEnabled(false); }},
        {"object hidden", [](MeshRenderer& r) { r.gameObject().setActive(false); }},
        {"no material", [](MeshRenderer& r) { r.materials.clear(); }},
    };
    std::vector<MeshRenderer*> made;
    for (size_t i = 0; i < cases.size(); ++i) {
        made.push_back(add({static_cast<float>(i) * 3.0f, 0, 0}, grey.get()));
        cases[i].make(*made.back());
    }
    MeshRenderer* plain = add({0, 0, 50}, grey.get());
    update();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(made[i]->batchState(), State::Own) << cases[i].what;
    EXPECT_TRUE(plain->inStaticBatch());
    EXPECT_EQ(drawnParts(), 1);
}

// A wide mesh is split by triangle, so one renderer can feed several parts. The 512 units make 512
// / 128 = 4 cells of 128 / 16 = 8 quads each.
TEST_F(StaticBatchTest, AMeshWiderThanACellIsCutIntoTheCellsItsTrianglesLieIn) {
    // A ground strip 512 m long in 16 m quads: four cells of eight quads.
    Mesh strip;
    constexpr int kQuads = 32;
    for (int i = 0; i <= kQuads; ++i)
        for (float z : {0.0f, 4.0f}) {
            // Vertices go in pairs, z = 0 then z = 4, so column i starts at index 2 * i; the index
            // pattern below depends on this order.
            strip.positions.emplace_back(16.0f * static_cast<float>(i), 0.0f, z);
            strip.normals.emplace_back(0.0f, 1.0f, 0.0f);
        }
    for (uint32_t i = 0; i < kQuads; ++i) {
        const uint32_t a = 2 * i;
        // Both triangles wind so that their face normal points up, in line with the normals given
        // above.
        for (uint32_t v : {a, a + 1, a + 3, a, a + 3, a + 2}) strip.indices.push_back(v);
    }
    strip.markChanged();
    MeshAsset ground(strip);
    MeshRenderer* r = add({0, 0, 1}, grey.get());
    r->mesh.reset(&ground);
    update();
    ASSERT_TRUE(r->inStaticBatch());
    EXPECT_EQ(drawnParts(), 4);
    for (const auto& p : batch.parts()) {
        SCOPED_TRACE(p->cellX);
        EXPECT_EQ(p->mesh.indices.size(), 8u * 6u);
        // Eight quads span nine columns of two vertices. The column on a border between two cells
        // is needed by both, so the parts hold 4 × 18 = 72 vertices where the strip has 66.
        EXPECT_EQ(p->mesh.positions.size(), 9u * 2u) << "the vertices its quads use";
        EXPECT_GE(p->mesh.bounds().min.x, 128.0f * static_cast<float>(p->cellX) - 1e-3f);
        EXPECT_LE(p->mesh.bounds().max.x, 128.0f * static_cast<float>(p->cellX + 1) + 1e-3f);
        EXPECT_NEAR(p->mesh.bounds().min.z, 1.0f, 1e-5f) << "in world space";
    }
}

// Two boxes share a cell, one is changed, and the other must stay merged without it. A change of
// place moves the box into a part anchored at its root, at the cost of two rebuilds; the other
// changes make it leave batching for good, at the cost of one.
TEST_F(StaticBatchTest, ARendererThatChangesLeavesItsCellWhichIsRebuiltWithoutIt) {
    struct Case {
        std::string what;
        std::function<void(MeshRenderer&)> change;
        bool rides = false;  // moved: it leaves the cell to ride on its root, drawn where it is
    };
    const std::vector<Case> cases = {
        {"moved",
         [](MeshRenderer& r) {
             r.transform().setPosition({5, 0, 5});
         },
         true},
        {"parent moved",
         [](MeshRenderer& r) {
             r.transform().parent()->setPosition({0, 1, 0});
         },
         true},
        {"turned",
         [](MeshRenderer& r) {
             r.transform().setEulerAngles({0, 30, 0});
         },
         true},
        {"switched off", [](MeshRenderer& r) { r.setEnabled(false); }},
        {"object hidden", [](MeshRenderer& r) { r.gameObject().setActive(false); }},
        {"destroyed",
         [this](MeshRenderer& r) {
             world.destroy(&r.gameObject());
             // The frame lets the world work off the destruction before the batch is updated. The
             // reference may be null from here on, which is why later checks test it first.
             world.frame(1.0f / 60.0f);
         }},
        {"material swapped", [this](MeshRenderer& r) { r.setMaterial(0, red.get()); }},
        {"colour override",
         [](MeshRenderer& r) {
             r.setEmission({0, 1, 0, 1});
         }},
        {"flagged dynamic", [](MeshRenderer& r) { r.dynamic = true; }},
        {"layer", [](MeshRenderer& r) { r.gameObject().setLayer(5); }},
        {"shadow flag", [](MeshRenderer& r) { r.castShadows = false; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The list and the batch are emptied together, so that a case starts with no renderers or
        // parts from the one before.
        all.clear();
        batch.clear();
        GameObject* holder = world.createObject("Holder");
        MeshRenderer* stays = add({20, 0, 20}, grey.get(), holder);
        MeshRenderer* changes = add({22, 0, 20}, grey.get(), holder);
        // Taken off the holder so that the "parent moved" case shifts just the other box. The
        // holder stands at the origin, so the box keeps its place.
        stays->transform().setParent(nullptr);
        update();
        ASSERT_EQ(partOf(*stays), partOf(*changes));
        const int rebuilds = batch.stats().rebuilds;

        Ref<MeshRenderer> ref(changes);
        k.change(*changes);
        // No search for newcomers: the batch has to notice the change while checking the renderers
        // it already holds.
        update(false);
        EXPECT_TRUE(stays->inStaticBatch());
        const StaticBatch::Part* p = partOf(*stays);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mesh.positions.size(), kBoxVertices) << "only the one that stayed";
        if (k.rides) {
            ASSERT_TRUE(ref->inStaticBatch());
            const StaticBatch::Part* own = partOf(*ref);
            ASSERT_NE(own, nullptr) << "drawn where it now is";
            EXPECT_NE(own, p);
            EXPECT_TRUE(own->anchored);
            // The changed box still hangs under the holder, so the root is the holder and not the
            // box itself, even where the box alone was moved or turned.
            EXPECT_EQ(own->anchor.get(), &ref->transform().root());
            EXPECT_EQ(batch.stats().rebuilds, rebuilds + 2) << "its old cell and its new part";
            // This path ends the case itself, since the checks below expect a renderer that has
            // left; the objects must still go so the next case starts without them.
            world.destroy(holder);
            world.destroy(&stays->gameObject());
            world.frame(1.0f / 60.0f);
            continue;
        }
        if (ref) {
            EXPECT_EQ(ref->batchState(), State::Left);
        }
        EXPECT_EQ(batch.stats().rebuilds, rebuilds + 1);
        if (ref) {
            EXPECT_EQ(partOf(*ref), nullptr) << "no longer drawn through a part";
        }

        // It does not come back, even when new renderers are looked for.
        if (ref && ref->isActiveAndEnabled() && !ref->dynamic && !ref->hasProperties()) {
            // Reached by the material, layer and shadow-flag cases. The rest are inactive,
            // dynamic, overridden or destroyed, so their staying out would not show that Left is
            // lasting.
            update(true);
            EXPECT_EQ(ref->batchState(), State::Left);
        }
        world.destroy(holder);
        world.destroy(&stays->gameObject());
        world.frame(1.0f / 60.0f);
    }
}

// Rebuild counts are compared as differences from a baseline taken after the first update, which
// has its own rebuilds.
TEST_F(StaticBatchTest, SettingTheSamePlaceOrAddingNewcomersRebuildsNothingElse) {
    MeshRenderer* a = add({10, 0, 10}, grey.get());
    MeshRenderer* far = add({400, 0, 10}, grey.get());
    update();
    const int rebuilds = batch.stats().rebuilds;
    // Writes the position back unchanged: touching a transform must not count as a move, or the
    // box would leave its cell.
    a->transform().setPosition(a->transform().position());
    update(false);
    EXPECT_TRUE(a->inStaticBatch());
    EXPECT_EQ(batch.stats().rebuilds, rebuilds);

    // A newcomer rebuilds only its own cell.
    MeshRenderer* later = add({12, 0, 12}, grey.get());
    update(true);
    EXPECT_TRUE(later->inStaticBatch());
    EXPECT_EQ(partOf(*later), partOf(*a));
    EXPECT_NE(partOf(*far), partOf(*a));
    EXPECT_EQ(batch.stats().rebuilds, rebuilds + 1);
}

// A changed mesh, unlike a changed place, keeps its renderer in the cell; the part is merged again
// from the new vertices. The second box has a mesh of its own so that the dent leaves the shared
// one alone.
TEST_F(StaticBatchTest, ADentedMeshIsMergedAgainAsItIsNow) {
    MeshAsset own(makeBox({1, 1, 1}, Color::white()));
    MeshRenderer* a = add({10, 0, 10}, grey.get());
    MeshRenderer* b = add({12, 0, 10}, grey.get());
    b->mesh.reset(&own);
    update();
    own.mutableMesh().positions[0] += glm::vec3(0, 0.25f, 0);
    // Vertices were edited in place, so the mesh has to be marked as changed for the next update
    // to pick the edit up.
    own.mutableMesh().markChanged();
    update(false);
    EXPECT_TRUE(a->inStaticBatch());
    EXPECT_TRUE(b->inStaticBatch());
    const StaticBatch::Part* p = partOf(*a);
    ASSERT_NE(p, nullptr);
    // Read after the edit, so the 0.25 lift is already included. The part lies in world space,
    // hence the point is taken there with b's transform and compared without a further pose.
    const glm::vec3 dented =
        glm::vec3(b->transform().localToWorld() * glm::vec4(own.mesh().positions[0], 1.0f));
    bool found = false;
    for (const glm::vec3& v : p->mesh.positions) found = found || glm::length(v - dented) < 1e-5f;
    EXPECT_TRUE(found) << "the dented corner is where the part draws it";
}

// Follows the anchor as it moves down the hierarchy: first the car for all three boxes, then the
// hub for the wheel once it turns against the car, then the boot itself. Moving against the anchor
// changes the anchor, while a new parent ends batching.
TEST_F(StaticBatchTest, RidersMergeUnderTheirMovingObjectAndFollowIt) {
    GameObject* car = world.createObject("Car");
    car->addComponent<Mover>();
    GameObject* body = world.createObject("Body");
    body->transform().setParent(&car->transform(), false);
    MeshRenderer* bonnet = add({0, 0, 1}, grey.get(), body);
    MeshRenderer* boot = add({0, 0, -1}, grey.get(), body);
    GameObject* hub = world.createObject("Hub");
    hub->transform().setParent(&car->transform(), false);
    MeshRenderer* wheel = add({1, 0, 1}, grey.get(), hub);
    update();
    const StaticBatch::Part* p = partOf(*bonnet);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->anchored);
    EXPECT_EQ(p->anchor.get(), &car->transform());
    EXPECT_EQ(partOf(*boot), p);
    EXPECT_EQ(partOf(*wheel), p);
    EXPECT_EQ(drawnParts(), 1);

    // The car drives off: the part follows without being rebuilt.
    const int rebuilds = batch.stats().rebuilds;
    // Places relative to the car are unchanged, so only the part's pose differs. partOf() still
    // finds the bonnet because it applies that pose before comparing.
    car->transform().setPositionAndRotation({50, 0, 20}, rot::euler({0, 40, 0}));
    update(false);
    EXPECT_EQ(batch.stats().rebuilds, rebuilds);
    EXPECT_EQ(partOf(*bonnet), p) << "drawn where the bonnet now is";

    // The wheel's hub turns: the wheel goes on riding on the hub, the body on the car.
    hub->transform().setLocalEulerAngles({25, 0, 0});
    update(false);
    EXPECT_TRUE(wheel->inStaticBatch());
    const StaticBatch::Part* w = partOf(*wheel);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->anchor.get(), &hub->transform());
    EXPECT_EQ(partOf(*bonnet), p);
    // Bonnet and boot remain in the car's part, which was rebuilt without the wheel but is still
    // the same object.
    EXPECT_EQ(p->mesh.positions.size(), 2 * kBoxVertices);
    EXPECT_EQ(drawnParts(), 2);
    hub->transform().setLocalEulerAngles({50, 0, 0});
    update(false);
    EXPECT_EQ(partOf(*wheel), w) << "turning on the same link changes nothing";

    // The boot lid opens on its own: it rides on itself from then on, drawn where it is.
    for (int i = 1; i <= 3; ++i) {
        // Turns to -20, -40 and -60 degrees in separate updates, so the first step covers the
        // change of anchor and the later ones riding on it.
        boot->transform().setLocalEulerAngles({-20.0f * static_cast<float>(i), 0, 0});
        update(false);
        EXPECT_TRUE(boot->inStaticBatch());
        ASSERT_NE(partOf(*boot), nullptr) << "step " << i;
    }
    EXPECT_EQ(partOf(*boot)->anchor.get(), &boot->transform());

    // Hung on another object: it leaves.
    bonnet->transform().setParent(&hub->transform());
    // The bonnet is still below the car, but its chain of parents is a different one now, and that
    // alone makes it leave.
    update(false);
    EXPECT_EQ(bonnet->batchState(), State::Left);
    EXPECT_EQ(partOf(*bonnet), nullptr);
}

}  // namespace
}  // namespace engine
