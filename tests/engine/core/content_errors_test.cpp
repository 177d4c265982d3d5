/*
 * Loads broken scene files and checks that each load fails with a message naming file, place and
 * reason, and leaves nothing behind in the world. The cases sit in a table, and small helpers wrap
 * a faulty fragment so that it lands at a known JSON pointer. One test writes the whole table to
 * disk, then loads the files in turn into a single world beside an object that has to survive. Two
 * shorter tests cover an absent file and a file with several errors.
 */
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

// Takes the inside of a record, without braces, and pastes it after a comma. It must not be empty,
// or the trailing comma would make the JSON itself invalid. The fields end up under
// /objects/1/components/0.
std::string kitchen(const std::string& fields) {
    return R"({"name": "X", "components": [{"type": "CtKitchen", )" + fields + "}]}";
}

// An object `levels` deep, each the only child of the one above.
std::string chain(int levels) {
    // Each level opens two brackets, and an empty object sits at the bottom. With 60 levels that
    // is 120 + 1, plus 2 from scene(), so 123: under the JSON limit of 128, which lets the object
    // limit of 48 be the one reported. With 30000 levels the JSON limit comes first.
    std::string text;
    for (int i = 0; i < levels; ++i) text += R"({"name": "L", "children": [)";
    text += "{}";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
}

const std::vector<ErrorCase>& cases() {
    // Built once, so a row's index, which also names its file, stays the same between writing and
    // loading. Rows whose text fails to parse have no JSON pointer and give a line or the parser's
    // words as the place. That is why 1e39, which fits a double but not a float, is reported at
    // its field, while 1e999 fits neither and counts as invalid JSON. An error inside a template
    // is placed relative to that template's file.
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
        {"number beyond a float", scene(kitchen(R"("Speed": 1e39)")),
         "/objects/1/components/0/Speed", "in range"},
        {"number beyond a double", scene(kitchen(R"("Speed": 1e999)")), "not valid JSON",
         "number overflow"},
        {"infinite vector", scene(kitchen(R"("Offset": [0, "inf", 0])")),
         "/objects/1/components/0/Offset/1", "finite"},
        {"size below its range", scene(kitchen(R"("Width": 0)")), "/objects/1/components/0/Width",
         "out of range: expected a number from 0.5 to 100"},
        {"size above its range", scene(kitchen(R"("Width": 1e30)")),
         "/objects/1/components/0/Width", "out of range"},
        {"size as infinity", scene(kitchen(R"("Width": "inf")")), "/objects/1/components/0/Width",
         "out of range"},
        {"vector side out of range", scene(kitchen(R"("Box": [1, -2, 1])")),
         "/objects/1/components/0/Box", "out of range"},
        {"position far away", scene(R"({"name": "X", "position": [0, 4294967296, 0]})"),
         "/objects/1/position", "out of range"},
        {"huge scale", scene(R"({"name": "X", "scale": [1, 1, 1e6]})"), "/objects/1/scale",
         "out of range"},
        {"objects nested too deep", scene(chain(60)), "/objects/1/children/0/children/0/children/0",
         "nested deeper than 48 levels"},
        {"JSON nested too deep", scene(chain(30000)), "line 5, column", "nested deeper than 128"},
        {"brackets nested too deep", "{\"objects\": " + std::string(100000, '[') + "]}",
         "line 1, column", "nested deeper than 128"},
    };
    return all;
}

TEST_F(ContentTest, EveryBrokenFileFailsNamingFilePlaceAndReasonAndLeavesNothing) {
    // Kart is sound, so the override row can fail just on the part it lacks. BadKart is broken
    // itself, and the error has to name its file, not the scene that uses it.
    write("Kart.template.json", R"({"name": "Kart", "components": [{"type": "CtMarker"}]})");
    write("BadKart.template.json",
          R"({"name": "BadKart", "components": [{"type": "CtKitchen", "Speed": "x"}]})");
    // The loop below builds the same names from the index, so the two must be changed together.
    for (size_t i = 0; i < cases().size(); ++i)
        write("case" + std::to_string(i) + ".scene.json", cases()[i].text);
    useContent();
    // The survivor is made before the counter is zeroed, so its own creation hook does not count
    // against the broken files.
    GameObject* keep = world.createObject("Keep");
    keep->addComponent<Kitchen>()->Speed = 4;
    Kitchen::created = 0;

    for (size_t i = 0; i < cases().size(); ++i) {
        const ErrorCase& c = cases()[i];
        // Adds the row's label to failures in this pass, since the file name alone holds no more
        // than an index.
        SCOPED_TRACE(c.label);
        std::string file = "case" + std::to_string(i) + ".scene.json";
        EXPECT_FALSE(load(file));
        // Rows without a file of their own expect the scene's name here.
        EXPECT_NE(error.find(c.file ? c.file : file.c_str()), std::string::npos) << error;
        EXPECT_NE(error.find(c.place), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Nothing of the file stays, and none of its parts saw a hook.
        ASSERT_EQ(world.objects().size(), 1u) << error;
        EXPECT_EQ(world.objects()[0], keep);
        // Not reset between rows, so a hook from an earlier file would still show. A removal hook
        // would be just as wrong, since these parts were not announced as created.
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
    // No object was made beforehand in this test, so the world has to be entirely empty after the
    // failed load.
    EXPECT_TRUE(world.objects().empty());
}

TEST_F(ContentTest, ErrorsAreCollectedNotJustTheFirst) {
    // Both faults sit in one component, so a loader that gave up on a component at its first bad
    // field would leave out Count.
    write("two.scene.json", scene(kitchen(R"("Speed": "fast", "Count": "many")")));
    useContent();
    EXPECT_FALSE(load("two.scene.json"));
    EXPECT_NE(error.find("/objects/1/components/0/Speed"), std::string::npos) << error;
    EXPECT_NE(error.find("/objects/1/components/0/Count"), std::string::npos) << error;
}

}  // namespace
