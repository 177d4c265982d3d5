// Two kit worlds side by side in one thread: each holds its own singletons,
// routes, driver inputs, settings, prefs and random stream, so stepping
// them interleaved gives each the result it gets alone, bit for bit.

#include "circuit_fixture.h"

#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/physics/rigid_body.h"
#include "kit/ai/race_ai_control.h"
#include "kit/vehicle/ground_detection.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr float kStep = engine::Time::kFixedDeltaTime;
constexpr int kFrames = 400;      // 8 s: start, first corner, contacts
constexpr int kSampleEvery = 50;  // frames between two hashes

void mix(uint64_t& h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        h ^= (bits >> (8 * i)) & 0xffu;
        h *= 1099511628211ull;
    }
}

// One race: the test circuit with cars of the given templates on its grid,
// driven by the race AI along the world's first route.
struct Race {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    std::vector<Torvek::RaceAIControl*> cars;
    std::vector<uint64_t> hashes;

    void build(const std::vector<const char*>& templates) {
        std::string error;
        ASSERT_TRUE(engine::content::loadScene(
            *world, std::string(VANDREL_CONTENT_DIR) + "/scenes/TestCircuit.scene.json", error))
            << error;
        // The ground lookup is a singleton of each world.
        std::string why;
        engine::GameObject* ground = engine::Resources::loadTemplate("ground/GroundDetection", why);
        ASSERT_NE(ground, nullptr) << why;
        world->instantiate(*ground);
        for (size_t i = 0; i < templates.size(); ++i) {
            engine::GameObject* slot = world->find("Grid" + std::to_string(i));
            ASSERT_NE(slot, nullptr);
            engine::GameObject* root = engine::Resources::loadTemplate(templates[i], why);
            ASSERT_NE(root, nullptr) << why;
            engine::GameObject* car = world->instantiate(*root, slot->transform().position(),
                                                         slot->transform().rotation());
            auto* ai = car->addComponent<Torvek::RaceAIControl>();
            ai->AIConfigAsset.reset(engine::Resources::load<Torvek::GameBalance::BaseAIConfigAsset>(
                i % 2 ? "ai/RaceAI_Aggressive" : "ai/RaceAI_Balanced"));
            cars.push_back(ai);
        }
    }

    void frame(int index) {
        world->frame(kStep);
        if ((index + 1) % kSampleEvery == 0) hashes.push_back(hash());
    }

    uint64_t hash() const {
        uint64_t h = 1469598103934665603ull;
        for (const Torvek::RaceAIControl* d : cars) {
            const engine::Vec3 p = d->transform().position();
            const engine::Quat q = d->transform().rotation();
            for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) mix(h, v);
            if (const auto* rb = d->gameObject().getComponent<engine::RigidBody>()) {
                const engine::Vec3 v = rb->velocity();
                for (float c : {v.x, v.y, v.z}) mix(h, c);
            }
        }
        return h;
    }
};

const std::vector<const char*> kFieldA = {"cars/Hatchback", "cars/Hatchback", "cars/Pickup"};
const std::vector<const char*> kFieldB = {"cars/SportsCar", "cars/Pickup"};

std::vector<uint64_t> alone(const std::vector<const char*>& templates) {
    Race race;
    race.build(templates);
    for (int i = 0; i < kFrames; ++i) race.frame(i);
    return race.hashes;
}

class TwoWorlds : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setStderr(false);
        aitest::registerOnce();
        engine::Resources::setContentRoot(VANDREL_CONTENT_DIR);
        engine::Random::global().setSeed(7);
    }
};

TEST_F(TwoWorlds, SteppedInterleavedEachMatchesItsRunAlone) {
    const std::vector<uint64_t> a = alone(kFieldA);
    const std::vector<uint64_t> b = alone(kFieldB);
    ASSERT_EQ(a.size(), static_cast<size_t>(kFrames / kSampleEvery));
    ASSERT_NE(a, b);                 // different cars, different races
    ASSERT_NE(a.front(), a.back());  // the cars drive

    Race first, second;
    first.build(kFieldA);
    second.build(kFieldB);
    // Each world found its own route and ground lookup, not the other's.
    EXPECT_NE(Torvek::AIPath::FirstPath(*first.world), Torvek::AIPath::FirstPath(*second.world));
    for (int i = 0; i < kFrames; ++i) {
        first.frame(i);
        second.frame(i);
    }
    // Each world kept its own ground lookup.
    ASSERT_NE(Torvek::GroundDetection::Instance(*first.world), nullptr);
    ASSERT_NE(Torvek::GroundDetection::Instance(*second.world), nullptr);
    EXPECT_NE(Torvek::GroundDetection::Instance(*first.world),
              Torvek::GroundDetection::Instance(*second.world));
    EXPECT_EQ(first.hashes, a);
    EXPECT_EQ(second.hashes, b);
}

TEST_F(TwoWorlds, AccessPointsAnswerForTheWorldWhoseFrameRuns) {
    engine::World one, two;
    // Outside any frame the newest world answers.
    EXPECT_EQ(engine::World::current(), &two);
    engine::PrefsStore storeOne;
    engine::Prefs::setStore(one, &storeOne);
    {
        engine::World::Scope scope(one);
        engine::Prefs::SetInt("Total_Coin", 40);
        engine::Random::global().setSeed(3);
    }
    EXPECT_EQ(storeOne.GetInt("Total_Coin"), 40);
    EXPECT_FALSE(engine::Prefs::HasKey("Total_Coin"));  // two's own store
    EXPECT_NE(engine::Random::global(one).nextU32(), engine::Random::global(two).nextU32());
}

}  // namespace
