// The road builder against broken circuit files: sizes out of range and
// waypoints far away are load errors naming the field; a route too long to
// build a road along is refused with one error line, quickly.

#include "circuit_fixture.h"

#include "kit/ai/route_road_builder.h"

namespace {

using engine::Json;

struct BadCircuit {
    const char* label;
    const char* field;  ///< JSON pointer into the test circuit
    Json value;
};

Json testCircuit() {
    Json scene;
    std::string error;
    EXPECT_TRUE(engine::content::readJsonFile(
        std::string(VANDREL_CONTENT_DIR) + "/scenes/TestCircuit.scene.json", scene, error))
        << error;
    return scene;
}

class RouteRoadBuilderContent : public ::testing::TestWithParam<BadCircuit> {
protected:
    void SetUp() override {
        engine::Log::setStderr(false);
        aitest::registerOnce();
        engine::Resources::setContentRoot(VANDREL_CONTENT_DIR);
    }
    engine::World world;
};

TEST_P(RouteRoadBuilderContent, IsALoadErrorNamingFileFieldAndReason) {
    const BadCircuit& c = GetParam();
    Json scene = testCircuit();
    scene[Json::json_pointer(c.field)] = c.value;
    std::string error;
    EXPECT_FALSE(engine::content::loadSceneJson(world, scene, "TestCircuit.scene.json", error));
    EXPECT_NE(error.find(std::string("TestCircuit.scene.json: ") + c.field + ": out of range"),
              std::string::npos)
        << error;
    EXPECT_TRUE(world.objects().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RouteRoadBuilderContent,
    ::testing::Values(BadCircuit{"HugeRoadWidth", "/objects/1/components/1/RoadWidth", 1e30},
                      BadCircuit{"NegativeRoadWidth", "/objects/1/components/1/RoadWidth", -12},
                      BadCircuit{"ZeroBarrierPiece", "/objects/1/components/1/BarrierPiece", 0},
                      BadCircuit{"HugeGroundMargin", "/objects/2/components/1/GroundMargin", 1e9},
                      BadCircuit{"BarrierLayerPastTheLast", "/objects/1/components/1/BarrierLayer",
                                 40},
                      BadCircuit{"WaypointAt2To32", "/objects/1/children/5/position",
                                 Json::array({0, 4294967296.0, 0})},
                      BadCircuit{"WaypointAMillionUp", "/objects/2/children/7/position",
                                 Json::array({0, 1e6, 0})}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RouteRoadBuilderContent, ARouteTooLongForARoadIsRefusedWithOneError) {
    Json scene = testCircuit();
    // Within the coordinate range, but a route of some 200 km.
    scene[Json::json_pointer("/objects/1/children/0/position")] = Json::array({99000, 0, 0});
    scene[Json::json_pointer("/objects/1/children/1/position")] = Json::array({-99000, 0, 0});
    engine::LogCapture log;
    std::string error;
    ASSERT_TRUE(engine::content::loadSceneJson(world, scene, "TestCircuit.scene.json", error))
        << error;
    EXPECT_EQ(log.count("[Circuit] RouteRoadBuilder: a "), 1) << log.errors().size();
    EXPECT_EQ(log.count("road pieces"), 1);
    auto* builder = world.find("Circuit")->getComponent<Torvek::RouteRoadBuilder>();
    EXPECT_EQ(builder->BarrierCount(), 0);
    EXPECT_EQ(world.find("Circuit_Road"), nullptr);
    // The other route still gets its road.
    EXPECT_GT(world.find("Sprint")->getComponent<Torvek::RouteRoadBuilder>()->BarrierCount(), 0);
}

}  // namespace
