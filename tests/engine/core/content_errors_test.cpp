#include "content_fixture.h"

using namespace engine;
using ct::ContentTest;
using ct::Kitchen;

namespace {

struct ErrorCase {
    const char* label;
    std::string text;            ///< the whole file
    const char* place;           ///< JSON pointer, or line for bad JSON
    const char* reason;          ///< words the message must hold
    const char* file = nullptr;  ///< the file named, when not the scene itself
};

// A good object with a family comes first, so a failed load has a tree to
// take down again; the broken object is /objects/1.
std::string scene(const std::string& broken) {
    return R"({"objects": [
  {"name": "Good", "components": [{"type": "CtKitchen", "Speed": 1}],
   "children": [{"name": "Kid", "components": [{"type": "CtMarker"}],
                 "children": [{"name": "Grandkid"}]}]},
  )" + broken +
           "]}";
}

std::string kitchen(const std::string& fields) {
    return R"({"name": "X", "components": [{"type": "CtKitchen", )" + fields + "}]}";
}

const std::vector<ErrorCase>& cases() {
    static const std::vector<ErrorCase> all = {
        {"wrong field type", scene(kitchen(R"("Speed": "fast")")), "/objects/1/components/0/Speed",
         "expected a number"},
        {"unknown component type", scene(R"({"name": "X", "components": [{"type": "Nope"}]})"),
         "/objects/1/components/0/type", "unknown component type \"Nope\""},
        {"dangling reference", scene(kitchen(R"("Other": "Good/Nobody")")),
         "/objects/1/components/0/Other", "dangling reference \"Good/Nobody\""},
        {"duplicate object path", scene(R"({"name": "Good"})"), "/objects/1",
         "duplicate object path \"Good\""},
        {"duplicate child path",
         scene(R"({"name": "Y", "children": [{"name": "Z"}, {"name": "Z"}]})"),
         "/objects/1/children/1", "duplicate object path \"Y/Z\""},
        {"truncated JSON", "{\"objects\": [\n  {\"name\": \"A\",\n   \"components\": [",
         "line 3, column", "not valid JSON"},
        {"unknown field", scene(kitchen(R"("Sped": 3)")), "/objects/1/components/0/Sped",
         "unknown field \"Sped\""},
        {"unknown object field", scene(R"({"name": "X", "colour": 1})"), "/objects/1/colour",
         "unknown field"},
        {"unknown enum name", scene(kitchen(R"("Drive": "Sideways")")),
         "/objects/1/components/0/Drive", "unknown value \"Sideways\""},
        {"whole number too large", scene(kitchen(R"("Count": 1e30)")),
         "/objects/1/components/0/Count", "whole number"},
        {"whole number as infinity", scene(kitchen(R"("Count": "inf")")),
         "/objects/1/components/0/Count", "whole number"},
        {"fraction for a whole number", scene(kitchen(R"("Count": 2.5)")),
         "/objects/1/components/0/Count", "whole number"},
        {"short vector", scene(kitchen(R"("Offset": [1, 2])")), "/objects/1/components/0/Offset",
         "3 numbers"},
        {"unknown field in a listed record",
         scene(kitchen(R"("Route": [{"Label": "a"}, {"Lable": "b"}])")),
         "/objects/1/components/0/Route/1/Lable", "unknown field"},
        {"unknown layer name", scene(kitchen(R"("MaskNames": ["Default", "Nope"])")),
         "/objects/1/components/0/MaskNames/1", "unknown layer \"Nope\""},
        {"bad colour", scene(kitchen(R"("TintHex": "#zz0000")")), "/objects/1/components/0/TintHex",
         "colour"},
        {"zero rotation", scene(kitchen(R"("TiltXyzw": [0, 0, 0, 0])")),
         "/objects/1/components/0/TiltXyzw", "zero length"},
        {"missing asset", scene(kitchen(R"("Settings": {"asset": "nowhere"})")),
         "/objects/1/components/0/Settings", "nowhere"},
        {"referenced object lacks the component", scene(kitchen(R"("Target": "Good")")),
         "/objects/1/components/0/Target", "no component"},
        {"component not a record", scene(R"({"name": "X", "components": [5]})"),
         "/objects/1/components/0", "\"type\""},
        {"missing template", scene(R"({"template": "NoKart"})"), "/objects/1/template", "NoKart"},
        {"override of a missing part", scene(R"({"template": "Kart", "overrides": {"Nope": {}}})"),
         "/objects/1/overrides/Nope", "no part"},
        {"error inside a template", scene(R"({"template": "BadKart"})"), "/components/0/Speed",
         "expected a number", "BadKart.template.json"},
        {"not a scene", "[1, 2]", "/", "\"objects\""},
    };
    return all;
}

TEST_F(ContentTest, EveryBrokenFileFailsNamingFilePlaceAndReasonAndLeavesNothing) {
    write("Kart.template.json", R"({"name": "Kart", "components": [{"type": "CtMarker"}]})");
    write("BadKart.template.json",
          R"({"name": "BadKart", "components": [{"type": "CtKitchen", "Speed": "x"}]})");
    for (size_t i = 0; i < cases().size(); ++i)
        write("case" + std::to_string(i) + ".scene.json", cases()[i].text);
    useContent();
    GameObject* keep = world.createObject("Keep");
    keep->addComponent<Kitchen>()->Speed = 4;
    Kitchen::created = 0;

    for (size_t i = 0; i < cases().size(); ++i) {
        const ErrorCase& c = cases()[i];
        SCOPED_TRACE(c.label);
        std::string file = "case" + std::to_string(i) + ".scene.json";
        EXPECT_FALSE(load(file));
        EXPECT_NE(error.find(c.file ? c.file : file.c_str()), std::string::npos) << error;
        EXPECT_NE(error.find(c.place), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Nothing of the file stays, and none of its parts saw a hook.
        ASSERT_EQ(world.objects().size(), 1u) << error;
        EXPECT_EQ(world.objects()[0], keep);
        EXPECT_EQ(Kitchen::created, 0);
        EXPECT_EQ(Kitchen::removed, 0);
    }
    // The world runs on unharmed.
    world.runFrames(3, 0.02f);
    EXPECT_EQ(keep->getComponent<Kitchen>()->Speed, 4.0f);
}

TEST_F(ContentTest, AMissingFileIsAnErrorNotACrash) {
    useContent();
    EXPECT_FALSE(load("absent.scene.json"));
    EXPECT_NE(error.find("absent.scene.json"), std::string::npos) << error;
    EXPECT_TRUE(world.objects().empty());
}

TEST_F(ContentTest, ErrorsAreCollectedNotJustTheFirst) {
    write("two.scene.json", scene(kitchen(R"("Speed": "fast", "Count": "many")")));
    useContent();
    EXPECT_FALSE(load("two.scene.json"));
    EXPECT_NE(error.find("/objects/1/components/0/Speed"), std::string::npos) << error;
    EXPECT_NE(error.find("/objects/1/components/0/Count"), std::string::npos) << error;
}

}  // namespace
