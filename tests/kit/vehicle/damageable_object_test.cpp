// Health, clamping and the single death of a damageable part.

#include "kit/vehicle/damageable_object.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Torvek;

// Checks how a damageable part loses health and dies, by counting what it reports. The subclass
// counts calls to the death hook, while the fixture records each health change and death event, so
// a repeated death shows up on either path.
class CountingPart : public DamageableObject {
public:
    int deaths = 0;

protected:
    void DoDeath() override { ++deaths; }
};

struct Part {
    engine::World world;
    CountingPart* part = nullptr;
    std::vector<float> changes;
    int deathEvents = 0;
    explicit Part(float health, float maxDamage = std::numeric_limits<float>::infinity()) {
        // Health and the damage cap are set inside the batch, so they are in place before the part
        // takes its initial health.
        world.beginBatch();
        part = world.createObject("Part")->addComponent<CountingPart>();
        part->Health = health;
        part->MaxDamage = maxDamage;
        world.endBatch();
        part->OnChangeHealthAction.subscribe([this](float d) { changes.push_back(d); });
        part->OnDeathAction.subscribe([this] { ++deathEvents; });
    }
};

TEST(DamageableObject, DamageIsClampedPerHit) {
    struct Case {
        float damage, maxDamage, change, health;
    };
    // Negative damage becomes 0 but still raises one change event; 30 is under its cap and passes
    // whole; 80 is cut to 25, leaving 75.
    for (const Case& c : {Case{-5, 1e9f, 0, 100}, Case{30, 1e9f, -30, 70}, Case{80, 25, -25, 75}}) {
        Part p(100, c.maxDamage);
        p.part->SetDamage(c.damage);
        ASSERT_EQ(p.changes.size(), 1u);
        EXPECT_FLOAT_EQ(p.changes[0], c.change);
        EXPECT_FLOAT_EQ(p.part->Health, c.health);
        EXPECT_FLOAT_EQ(p.part->HealthPercent(), c.health / 100);
    }
}

TEST(DamageableObject, KillRaisesTheRestOfTheHealthThenDeath) {
    Part p(30);
    p.part->Kill();
    EXPECT_EQ(p.changes, std::vector<float>{-30});
    EXPECT_EQ(p.deathEvents, 1);
    EXPECT_FLOAT_EQ(p.part->HealthPercent(), 0.0f);
}

TEST(DamageableObject, DiesOnceWhateverFollows) {
    Part p(10);
    p.part->SetDamage(15);
    // The first hit already used up the 10 health, so this one and the Kill must add neither a
    // change nor a death.
    p.part->SetDamage(15);
    p.part->Kill();
    EXPECT_EQ(p.deathEvents, 1);
    EXPECT_EQ(p.part->deaths, 1);
    EXPECT_EQ(p.changes.size(), 1u);
    EXPECT_TRUE(p.part->IsDead());
}

TEST(DamageableObject, InitialHealthIsTakenOnce) {
    Part p(80);
    EXPECT_TRUE(p.part->IsInited());
    p.part->Health = 40;
    // A repeated call must keep 80, not pick up the current 40.
    p.part->InitDamageObject();
    EXPECT_FLOAT_EQ(p.part->InitHealth(), 80.0f);
}

}  // namespace
