#include "engine/core/log.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void expectVec(const Vec3& expected, const Vec3& actual, float tolerance = 1e-4f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A at (10, 0, 0), turned 90° about up, scale 2;
// B under A at local (0, 0, 1), turned 90° about up, scale 0.5;
// C under B at local (1, 0, 0).
class TransformTree : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        a = &w.createObject("A")->transform();
        b = &w.createObject("B", a)->transform();
        c = &w.createObject("C", b)->transform();
        a->setLocalPosition({10, 0, 0});
        a->setLocalRotation(rot::angleAxis(90, vec::up));
        a->setLocalScale({2, 2, 2});
        b->setLocalPosition({0, 0, 1});
        b->setLocalRotation(rot::angleAxis(90, vec::up));
        b->setLocalScale({0.5f, 0.5f, 0.5f});
        c->setLocalPosition({1, 0, 0});
    }
    World w;
    Transform* a = nullptr;
    Transform* b = nullptr;
    Transform* c = nullptr;
};

TEST_F(TransformTree, WorldValuesComposeParentsByHand) {
    // B: A's scale doubles (0, 0, 1), A's turn sends it to +x, then + (10, 0, 0).
    expectVec({12, 0, 0}, b->position());
    // B's turns add up to 180° about up.
    expectVec({0, 0, -1}, b->forward());
    expectVec({-1, 0, 0}, b->right());
    expectVec({1, 1, 1}, b->lossyScale());
    // C: B's scale and turn send (1, 0, 0) to (0, 0, -0.5), + (0, 0, 1) = (0, 0, 0.5);
    // then A: (0, 0, 1) → (1, 0, 0) → (11, 0, 0).
    expectVec({11, 0, 0}, c->position());
    expectVec({0, 180, 0}, rot::eulerAngles(c->rotation()), 1e-2f);
}

TEST_F(TransformTree, PointsRoundTripThroughEveryLevel) {
    const Vec3 points[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 7}, {100, -50, 3}};
    for (Transform* t : {a, b, c})
        for (const Vec3& p : points) {
            expectVec(p, t->inverseTransformPoint(t->transformPoint(p)));
            expectVec(p, t->transformPoint(t->inverseTransformPoint(p)));
        }
    // A point in C's space, by hand: C's origin is (11, 0, 0); C's axes are
    // B's (turned 180°), and C's overall scale is 1.
    expectVec({10, 0, 0}, c->transformPoint({1, 0, 0}));
    expectVec({11, 0, -2}, c->transformPoint({0, 0, 2}));
}

TEST_F(TransformTree, DirectionsIgnoreScaleVectorsDoNot) {
    expectVec({1, 0, 0}, a->transformDirection(vec::forward));
    expectVec({2, 0, 0}, a->transformVector(vec::forward));
    expectVec(vec::forward, a->inverseTransformDirection({1, 0, 0}));
    expectVec(vec::forward, a->inverseTransformVector({2, 0, 0}));
}

TEST_F(TransformTree, MovingAParentMovesItsDescendants) {
    // Read first so every level holds cached values, then change the top.
    expectVec({11, 0, 0}, c->position());
    a->setLocalPosition({0, 5, 0});
    expectVec({1, 5, 0}, c->position());
    a->setLocalRotation(rot::identity);
    // In A's space C sits at (0, 0, 0.5); A unturned doubles that and adds (0, 5, 0).
    expectVec({0, 5, 1}, c->position());
    // B unscaled: C's (1, 0, 0) turned by B → (0, 0, −1), + B's (0, 0, 1) = B's origin.
    b->setLocalScale({1, 1, 1});
    expectVec({0, 5, 0}, c->position());
}

TEST_F(TransformTree, SettingWorldValuesOnAChildHoldsThem) {
    const Vec3 target{3, -2, 8};
    const Quat turn = rot::euler(20, 70, -10);
    c->setPosition(target);
    c->setRotation(turn);
    expectVec(target, c->position());
    EXPECT_TRUE(rot::approxEqual(c->rotation(), turn));
    c->setPositionAndRotation({1, 1, 1}, rot::identity);
    expectVec({1, 1, 1}, c->position());
    EXPECT_TRUE(rot::approxEqual(c->rotation(), rot::identity));
}

TEST_F(TransformTree, SetParentKeepingWorldPose) {
    Transform* d = &w.createObject("D")->transform();
    d->setPosition({5, 5, 5});
    d->setRotation(rot::euler(0, 45, 0));
    d->setParent(a, true);
    expectVec({5, 5, 5}, d->position());
    EXPECT_TRUE(rot::approxEqual(d->rotation(), rot::euler(0, 45, 0)));
    expectVec({1, 1, 1}, d->lossyScale());
    // A's inverse: (5, 5, 5) − (10, 0, 0) = (−5, 5, 5), turned −90° → (−5, 5, −5), halved.
    expectVec({-2.5f, 2.5f, -2.5f}, d->localPosition());
    EXPECT_EQ(d->parent(), a);
    EXPECT_EQ(a->childCount(), 2u);
    EXPECT_EQ(a->child(1), d);
    // Back to the top, still in place.
    d->setParent(nullptr, true);
    expectVec({5, 5, 5}, d->position());
    expectVec({5, 5, 5}, d->localPosition());
    EXPECT_EQ(a->childCount(), 1u);
}

TEST_F(TransformTree, SetParentKeepingLocalValues) {
    Transform* d = &w.createObject("D")->transform();
    d->setLocalPosition({5, 5, 5});
    d->setParent(a, false);
    expectVec({5, 5, 5}, d->localPosition());
    // (5, 5, 5) doubled, turned 90° about up → (10, 10, −10), + (10, 0, 0).
    expectVec({20, 10, -10}, d->position());
}

TEST_F(TransformTree, ParentingThatWouldMakeALoopIsRefused) {
    a->setParent(c);
    EXPECT_EQ(a->parent(), nullptr);
    b->setParent(b);
    EXPECT_EQ(b->parent(), a);
}

TEST_F(TransformTree, FindWalksChildNames) {
    EXPECT_EQ(a->find("B"), b);
    EXPECT_EQ(a->find("B/C"), c);
    EXPECT_EQ(b->find("C"), c);
    EXPECT_EQ(a->find("C"), nullptr);  // not a direct child
    EXPECT_EQ(a->find("B/X"), nullptr);
    EXPECT_EQ(a->find(""), a);
    // Inactive parts are found too.
    c->gameObject().setActive(false);
    EXPECT_EQ(a->find("B/C"), c);
    EXPECT_EQ(&a->root(), a);
    EXPECT_EQ(&c->root(), a);
    EXPECT_TRUE(c->isChildOf(*a));
    EXPECT_FALSE(a->isChildOf(*c));
}

TEST_F(TransformTree, EulerAccessorsAndLookAt) {
    b->setLocalEulerAngles({0, 30, 0});
    expectVec({0, 30, 0}, b->localEulerAngles(), 1e-3f);
    // A adds 90° of yaw.
    expectVec({0, 120, 0}, b->eulerAngles(), 1e-3f);
    Transform* e = &w.createObject("E")->transform();
    e->setPosition({1, 0, 1});
    e->lookAt({1, 0, 11});
    expectVec(vec::forward, e->forward());
    e->lookAt({-9, 0, 1});
    expectVec({-1, 0, 0}, e->forward());
    expectVec(vec::up, e->up());
}

}  // namespace

// A watched transform's every possible move after a read reaches the
// world's count, however the move came about; unwatched ones never do.
TEST_F(TransformTree, AWatchedTransformReportsEveryWayItCanMove) {
    c->watch();
    Transform* other = &w.createObject("Other")->transform();
    struct Case {
        const char* what;
        void (*move)(Transform* a, Transform* b, Transform* c, Transform* other);
    };
    const Case cases[] = {
        {"own position",
         [](Transform*, Transform*, Transform* c, Transform*) {
             c->setPosition({3, 4, 5});
         }},
        {"own rotation",
         [](Transform*, Transform*, Transform* c, Transform*) {
             c->rotate({0, 10, 0});
         }},
        {"grandparent moved",
         [](Transform* a, Transform*, Transform*, Transform*) {
             a->translate({1, 0, 0});
         }},
        {"parent scaled",
         [](Transform*, Transform* b, Transform*, Transform*) {
             b->setLocalScale({3, 3, 3});
         }},
        {"put under another parent", [](Transform*, Transform*, Transform* c,
                                        Transform* other) { c->setParent(other, false); }},
        {"new parent moved",
         [](Transform*, Transform*, Transform*, Transform* other) {
             other->setPosition({0, 7, 0});
         }},
        {"taken back to the root",
         [](Transform*, Transform*, Transform* c, Transform*) { c->setParent(nullptr, false); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        (void)c->position();  // the reader takes its look
        const uint64_t before = w.watchedMoves();
        k.move(a, b, c, other);
        EXPECT_GT(w.watchedMoves(), before);
    }

    // Moves of transforms no one watches cost no notice.
    (void)c->position();
    const uint64_t quiet = w.watchedMoves();
    a->translate({1, 0, 0});  // no longer c's ancestor
    other->setPosition({9, 9, 9});
    EXPECT_EQ(w.watchedMoves(), quiet);
}

TEST_F(TransformTree, OnlyARealLayerChangeIsCounted) {
    GameObject& o = a->gameObject();
    const uint64_t before = w.layerChanges();
    o.setLayer(0);  // already there
    EXPECT_EQ(w.layerChanges(), before);
    o.setLayer(5);
    EXPECT_EQ(w.layerChanges(), before + 1);
    EXPECT_EQ(o.layer(), 5);
    o.setLayer(37);  // layers wrap at 32
    EXPECT_EQ(o.layer(), 5);
    EXPECT_EQ(w.layerChanges(), before + 1);
}
