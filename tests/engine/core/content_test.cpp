/*
 * Writes small JSON files into the fixture's temporary folder, has the engine read them and
 * compares the resulting objects, components and assets with what the text says. Scenes go through
 * load() into the fixture's world, while templates, assets and pictures are also asked of
 * Resources directly. Each test writes its files, calls useContent() and only then loads or looks
 * up; the last one also rewrites a file afterwards, to show that a failure is remembered. The
 * counters Kitchen::created and Tuning::made tell how often something was really built, and
 * SetUp() sets them back to zero.
 */
#include "content_fixture.h"

using namespace engine;
using ct::ContentTest;
using ct::Kitchen;
using ct::Marker;
using ct::Tuning;

namespace {

// Both values differ from Tuning's defaults of 1 and 0, so a field the loader skipped would show.
const char* kTuning = R"({"type": "CtTuning", "fields": {"Grip": 1.5, "Level": 3}})";

// Car refers forwards to Track/Gate, which comes later in the file.
const char* kEveryField = R"({"objects": [
  {"name": "Car", "tag": "Player", "layer": "CtCars", "position": [1, 2, 3],
   "rotation": [0, 90, 0], "scale": [2, 2, 2],
   "components": [{"type": "CtKitchen",
     "Speed": 12.5, "Count": -3, "Flag": true, "Label": "fast car", "Drive": "Rear",
     "Offset": [0.5, -1, 2], "TiltEuler": [10, 20, 30], "TiltXyzw": [0, 0.7071068, 0, 0.7071068],
     "Tint": [0.25, 0.5, 0.75], "TintHex": "#ff800040",
     "MaskNumbers": [0, 4, 31], "MaskNames": ["Default", "Water", "CtCars"],
     "Response": [[0, 0, 0, 2], [2, 1, 0, 0]],
     "Other": "Track/Gate", "Home": "Car", "Target": "Track/Gate",
     "Settings": {"asset": "tuning/Base"},
     "Route": [{"Label": "start", "At": [0, 0, 0], "Wait": 1}, {"Label": "end", "At": [10, 0, 5]}]}],
   "children": [{"name": "Body", "components": [{"type": "CtMarker", "Id": 5}]}]},
  {"name": "Track", "active": true, "children": [
    {"name": "Gate", "components": [{"type": "CtMarker", "Id": 7}]},
    {"name": "Alt", "layer": 4, "components": [{"type": "CtKitchen",
      "Speed": "inf", "Offset": {"x": 1, "z": 3}, "Tint": [1, 0, 0, 0.5], "MaskNumbers": 6,
      "Response": {"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 3, "in": 2}]},
      "Settings": "tuning/Base", "Other": null, "Drive": 2}]}]}
]})";

// Car and Alt spell the same kinds of field in different ways, and both go through the one
// Kitchen::reflect(), so a form the reader stops accepting fails here even if its twin still
// works.
TEST_F(ContentTest, ASceneLoadsEveryFieldKindAsAuthored) {
    write("tuning/Base.asset.json", kTuning);
    write("every.scene.json", kEveryField);
    useContent();
    ASSERT_TRUE(load("every.scene.json")) << error;

    GameObject* car = world.find("Car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->tag(), "Player");
    // SetUp() names layer 9 "CtCars", so the name in the file has to come out as that index.
    EXPECT_EQ(car->layer(), 9);
    EXPECT_TRUE(vec::approxEqual(car->transform().position(), {1, 2, 3}));
    EXPECT_TRUE(rot::approxEqual(car->transform().rotation(), rot::euler(0, 90, 0)));
    EXPECT_TRUE(vec::approxEqual(car->transform().localScale(), {2, 2, 2}));

    auto* k = car->getComponent<Kitchen>();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Speed, 12.5f);
    EXPECT_EQ(k->Count, -3);
    EXPECT_TRUE(k->Flag);
    EXPECT_EQ(k->Label, "fast car");
    EXPECT_EQ(k->DriveMode, ct::Drive::Rear);
    EXPECT_TRUE(vec::approxEqual(k->Offset, {0.5f, -1, 2}));
    EXPECT_TRUE(rot::approxEqual(k->TiltEuler, rot::euler(10, 20, 30)));
    // The four numbers are x, y, z, w: 0.7071068 is both sin 45° and cos 45°, a turn of 90° about
    // y, which takes forward to right. The digits are rounded, hence the tolerance.
    EXPECT_LT(vec::distance(k->TiltXyzw * vec::forward, vec::right), 1e-5f);
    // With only three numbers in the file, alpha becomes 1.
    EXPECT_EQ(k->Tint, Color(0.25f, 0.5f, 0.75f, 1.0f));
    // The pairs of hex digits are red, green, blue and alpha: ff is 255, 80 is 128, 00 is 0 and 40
    // is 64, each over 255.
    EXPECT_EQ(k->TintHex, Color(1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f));
    // A list holds layer indices, one bit each. The unsigned 1u matters because layer 31 is the
    // top bit.
    EXPECT_EQ(k->MaskNumbers.value, (1u << 0) | (1u << 4) | (1u << 31));
    EXPECT_EQ(k->MaskNames.value, (1u << 0) | (1u << 4) | (1u << 9));
    // Out tangent 2 over a 2 s span, by hand: 0.140625·2·2 + 0.15625 at 0.5 s.
    EXPECT_NEAR(k->Response.evaluate(0.5f), 0.71875f, 1e-6f);
    // Past the last key, at 2 s, the curve holds that key's value of 1.
    EXPECT_EQ(k->Response.evaluate(5.0f), 1.0f);
    EXPECT_EQ(k->Other.get(), world.find("Track/Gate"));
    EXPECT_EQ(k->Home.get(), car);
    // The path names an object but the field holds a Marker, so the reference lands on that
    // object's component; Id 7 tells it from the 5 on Car/Body.
    ASSERT_TRUE(k->Target);
    EXPECT_EQ(k->Target->Id, 7);
    ASSERT_TRUE(k->Settings);
    EXPECT_EQ(k->Settings->Grip, 1.5f);
    EXPECT_EQ(k->Settings->Level, 3);
    ASSERT_EQ(k->Route.size(), 2u);
    EXPECT_EQ(k->Route[0].Label, "start");
    EXPECT_EQ(k->Route[0].Wait, 1.0f);
    EXPECT_EQ(k->Route[1].Label, "end");
    EXPECT_TRUE(vec::approxEqual(k->Route[1].At, {10, 0, 5}));
    // The second stop gives no Wait, so it keeps Stop's default.
    EXPECT_EQ(k->Route[1].Wait, 0.0f);
    // The creation hook ran once every field was in.
    EXPECT_EQ(k->speedWhenCreated, 12.5f);
    EXPECT_EQ(part<Marker>("Car/Body")->Id, 5);

    // The other spellings: infinity, axes by name, colour with alpha, mask
    // as bits, keys as records, an asset by bare name, null, an enum by number.
    auto* alt = part<Kitchen>("Track/Alt");
    ASSERT_NE(alt, nullptr);
    EXPECT_EQ(world.find("Track/Alt")->layer(), 4);
    // JSON has no number for infinity, so the file carries it as the text "inf".
    EXPECT_TRUE(std::isinf(alt->Speed));
    EXPECT_TRUE(vec::approxEqual(alt->Offset, {1, 0, 3}));
    EXPECT_EQ(alt->Tint, Color(1, 0, 0, 0.5f));
    // A bare number is the mask itself: 6 is binary 110, layers 1 and 2, where the list [6] would
    // mean layer 6 alone.
    EXPECT_EQ(alt->MaskNumbers.value, 6u);
    EXPECT_EQ(alt->Response.evaluate(0.0f), 1.0f);
    EXPECT_EQ(alt->Response.evaluate(1.0f), 3.0f);
    // One file entry is a record and the other a plain string, yet both fields hold the same
    // object, not equal copies.
    EXPECT_EQ(alt->Settings.get(), k->Settings.get());
    EXPECT_FALSE(alt->Other);
    EXPECT_EQ(alt->DriveMode, ct::Drive::All);
    // Car and Alt carry the only two Kitchens, and onCreated() ran once for each.
    EXPECT_EQ(Kitchen::created, 2);
}

// Paths inside a template start at its own root: "Body" is the child and "." is Kart itself, so
// they stay right whatever an instance is called.
const char* kKart = R"({"name": "Kart",
  "components": [{"type": "CtKitchen", "Speed": 10, "Count": 3, "Label": "base",
                  "Target": "Body", "Home": ".", "Route": [{"Label": "a"}]}],
  "children": [{"name": "Body", "components": [{"type": "CtMarker", "Id": 7}]}]})";

// Overrides are keyed by object path within the template, with "" for its root, then by component
// type, then by field. Kart_0 changes one field on each of two objects; Kart_1 changes none and
// shows that nothing leaks from one instance into the other.
TEST_F(ContentTest, ATemplateInASceneTakesOnlyTheOverriddenFields) {
    write("karts/Kart.template.json", kKart);
    write("race.scene.json", R"({"objects": [
      {"template": "Kart", "name": "Kart_0", "position": [5, 0, 0],
       "overrides": {"": {"CtKitchen": {"Speed": 99}}, "Body": {"CtMarker": {"Id": 42}}}},
      {"template": "karts/Kart", "name": "Kart_1"},
      {"name": "Spectator", "components": [{"type": "CtKitchen",
        "Other": "Kart_0/Body", "Target": "Kart_1/Body"}]}]})");
    useContent();
    ASSERT_TRUE(load("race.scene.json")) << error;

    auto* k0 = part<Kitchen>("Kart_0");
    auto* k1 = part<Kitchen>("Kart_1");
    ASSERT_TRUE(k0 && k1);
    EXPECT_EQ(k0->Speed, 99.0f);
    // Count, Label and Route are not overridden and must keep the template's values, not fall back
    // to Kitchen's defaults of 0, empty and no stops.
    EXPECT_EQ(k0->Count, 3);
    EXPECT_EQ(k0->Label, "base");
    ASSERT_EQ(k0->Route.size(), 1u);
    EXPECT_EQ(k0->Route[0].Label, "a");
    EXPECT_TRUE(vec::approxEqual(world.find("Kart_0")->transform().position(), {5, 0, 0}));
    EXPECT_EQ(part<Marker>("Kart_0/Body")->Id, 42);
    EXPECT_EQ(k1->Speed, 10.0f);
    EXPECT_EQ(part<Marker>("Kart_1/Body")->Id, 7);
    // References inside each instance point into that instance.
    EXPECT_EQ(k0->Target.get(), part<Marker>("Kart_0/Body"));
    EXPECT_EQ(k0->Home.get(), world.find("Kart_0"));
    EXPECT_EQ(k1->Target.get(), part<Marker>("Kart_1/Body"));
    EXPECT_EQ(k1->Home.get(), world.find("Kart_1"));
    // The scene reaches the instances' parts by path.
    auto* spectator = part<Kitchen>("Spectator");
    EXPECT_EQ(spectator->Other.get(), world.find("Kart_0/Body"));
    EXPECT_EQ(spectator->Target.get(), part<Marker>("Kart_1/Body"));
    // The template itself is untouched.
    std::string why;
    GameObject* proto = Resources::loadTemplate("Kart", why);
    ASSERT_NE(proto, nullptr) << why;
    // An override written into the shared template instead of the instance would show here as 99,
    // and on Body as 42.
    EXPECT_EQ(proto->getComponent<Kitchen>()->Speed, 10.0f);
    EXPECT_EQ(proto->transform().find("Body")->gameObject().getComponent<Marker>()->Id, 7);
    EXPECT_EQ(Kitchen::created, 3);  // the instances and the spectator, not the template
}

// Components and children written beside "template" join those the template brings: the root ends
// up with both a Kitchen and a Marker, and Flag stands next to Body.
TEST_F(ContentTest, ATemplateInASceneTakesTheComponentsAndChildrenTheSceneAdds) {
    write("karts/Kart.template.json", kKart);
    write("race.scene.json", R"({"objects": [
      {"template": "Kart", "name": "Kart_0",
       "components": [{"type": "CtMarker", "Id": 3}],
       "children": [{"name": "Flag", "components": [
         {"type": "CtKitchen", "Target": "Kart_0/Body", "Home": "Kart_0/Flag"}]}]}]})");
    useContent();
    ASSERT_TRUE(load("race.scene.json")) << error;
    ASSERT_NE(part<Marker>("Kart_0"), nullptr);
    EXPECT_EQ(part<Marker>("Kart_0")->Id, 3);
    EXPECT_EQ(part<Kitchen>("Kart_0")->Speed, 10.0f);
    auto* flag = part<Kitchen>("Kart_0/Flag");
    ASSERT_NE(flag, nullptr);
    // The added parts' references are the scene's paths.
    EXPECT_EQ(flag->Target.get(), part<Marker>("Kart_0/Body"));
    EXPECT_EQ(flag->Home.get(), world.find("Kart_0/Flag"));
    // The template itself gains nothing.
    std::string why;
    GameObject* proto = Resources::loadTemplate("Kart", why);
    ASSERT_NE(proto, nullptr) << why;
    // Body has a CtMarker in the template, so this also relies on getComponent() looking at one
    // object and not at its children.
    EXPECT_EQ(proto->getComponent<Marker>(), nullptr);
    EXPECT_EQ(proto->transform().find("Flag"), nullptr);
}

// The accepted key and the refused one differ by a single letter, so the loader must know "notes"
// by name and not pass over whatever it does not know.
TEST_F(ContentTest, NotesOnAnObjectAreSkippedButAMisspeltKeyStillFails) {
    write("karts/Kart.template.json", R"({"name": "Kart", "notes": "stands for a 125 cc kart",
      "components": [{"type": "CtKitchen", "Speed": 10}],
      "children": [{"name": "Body", "notes": "the seat", "components": [{"type": "CtMarker"}]}]})");
    write("race.scene.json", R"({"objects": [{"template": "Kart", "name": "Kart_0"}]})");
    write("bad.scene.json", R"({"objects": [{"name": "A", "note": "one letter short"}]})");
    useContent();
    ASSERT_TRUE(load("race.scene.json")) << error;
    ASSERT_NE(part<Kitchen>("Kart_0"), nullptr);
    EXPECT_EQ(part<Kitchen>("Kart_0")->Speed, 10.0f);
    EXPECT_NE(part<Marker>("Kart_0/Body"), nullptr);
    EXPECT_FALSE(load("bad.scene.json"));
    // load() clears error first, so this text comes from the failed load just above.
    EXPECT_NE(error.find("unknown field \"note\""), std::string::npos) << error;
}

// Templates are loaded directly here, with no scene around them. Two mistakes are told apart: an
// unknown key, and the right key with a value that is not text.
TEST_F(ContentTest, AnAuthorsNoteOnAnObjectMustBeTextAndChangesNothing) {
    // Car templates say which real car they stand for, beside the data.
    write("karts/Noted.template.json", R"({"name": "Noted", "notes": "a 1.2 l kart, 0-100 in 9 s",
      "components": [{"type": "CtKitchen", "Speed": 4}],
      "children": [{"name": "Body", "notes": "lofted", "components": [{"type": "CtMarker"}]}]})");
    write("karts/Misspelt.template.json", R"({"name": "Misspelt", "note": "one s short"})");
    write("karts/Numbered.template.json", R"({"name": "Numbered", "notes": 12})");
    useContent();
    std::string why;
    GameObject* noted = Resources::loadTemplate("Noted", why);
    ASSERT_NE(noted, nullptr) << why;
    EXPECT_EQ(noted->getComponent<Kitchen>()->Speed, 4.0f);
    EXPECT_NE(noted->transform().find("Body"), nullptr);
    EXPECT_EQ(Resources::loadTemplate("Misspelt", why), nullptr);
    EXPECT_NE(why.find("unknown field \"note\""), std::string::npos) << why;
    EXPECT_EQ(Resources::loadTemplate("Numbered", why), nullptr);
    // The key is known here, so the message points at the value by its JSON pointer.
    EXPECT_NE(why.find("/notes"), std::string::npos) << why;
}

// Only names are looked up, so the files can hold a few words in place of image data.
TEST_F(ContentTest, PicturesAreFoundByTheirNameLikeOtherResources) {
    write("ui/hud/Button.png", "not decoded here");
    write("Logo.png", "x");
    useContent();
    std::string why;
    EXPECT_EQ(Resources::find("ui/hud/Button", ".png", why).filename(), "Button.png") << why;
    // A bare name is found in subfolders too, here two levels down.
    EXPECT_EQ(Resources::find("Button", ".png", why).filename(), "Button.png") << why;
    EXPECT_EQ(Resources::find("Logo", ".png", why).filename(), "Logo.png") << why;
    // A miss returns an empty path and leaves the reason in why.
    EXPECT_TRUE(Resources::find("ui/hud/Missing", ".png", why).empty());
    EXPECT_NE(why.find("no resource"), std::string::npos);
}

TEST_F(ContentTest, ADataAssetLoadsOnceWhateverNameReachesIt) {
    write("tuning/Base.asset.json", kTuning);
    write("a.scene.json", R"({"objects": [{"name": "A", "components": [
        {"type": "CtKitchen", "Settings": {"asset": "Base"}}]}]})");
    write("b.scene.json", R"({"objects": [{"name": "B", "components": [
        {"type": "CtKitchen", "Settings": "tuning/Base"}]}]})");
    useContent();
    ASSERT_TRUE(load("a.scene.json")) << error;
    // A second scene adds to the world and leaves the first one's objects in place, so A and B can
    // both be checked below.
    ASSERT_TRUE(load("b.scene.json")) << error;
    Tuning* direct = Resources::load<Tuning>("tuning/Base");
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(part<Kitchen>("A")->Settings.get(), direct);
    EXPECT_EQ(part<Kitchen>("B")->Settings.get(), direct);
    EXPECT_EQ(Resources::load<Tuning>("Base"), direct);
    // Four requests under two names, two from scenes and two direct, built a single Tuning.
    EXPECT_EQ(Tuning::made, 1);

    // Unloaded, the old one reads absent and the next load reads the file again.
    Resources::unload("Base");
    // The reference goes empty by itself. The plain pointer direct gives no such sign, so it must
    // not be used past the unload.
    EXPECT_FALSE(part<Kitchen>("A")->Settings);
    Tuning* again = Resources::load<Tuning>("tuning/Base");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Level, 3);
    EXPECT_EQ(Tuning::made, 2);
}

// Each file has its own Level, which tells which one was read. "Thing" is the full name of the
// file at the root, so it wins over sub/Thing; neither Twin sits at the root, so that bare name
// fits two files equally.
TEST_F(ContentTest, AFullNameWinsOverASameNamedFileInAFolder) {
    write("Thing.asset.json", R"({"type": "CtTuning", "fields": {"Level": 1}})");
    write("sub/Thing.asset.json", R"({"type": "CtTuning", "fields": {"Level": 2}})");
    write("x/Twin.asset.json", R"({"type": "CtTuning", "fields": {"Level": 3}})");
    write("y/Twin.asset.json", R"({"type": "CtTuning", "fields": {"Level": 4}})");
    useContent();
    ASSERT_NE(Resources::load<Tuning>("Thing"), nullptr);
    EXPECT_EQ(Resources::load<Tuning>("Thing")->Level, 1);
    EXPECT_EQ(Resources::load<Tuning>("sub/Thing")->Level, 2);
    EXPECT_EQ(Resources::load<Tuning>("y/Twin")->Level, 4);
    std::string why;
    EXPECT_EQ(Resources::loadAsset("Twin", why), nullptr);
    EXPECT_NE(why.find("ambiguous"), std::string::npos) << why;
}

// One faulty asset file and what the error about it has to say.
struct AssetErrorCase {
    // Shown with a failing check, since the cases share one loop.
    const char* label;
    const char* text;
    const char* place;   ///< the JSON pointer, or the line for bad JSON
    const char* reason;  ///< words the message must hold
};

TEST_F(ContentTest, ABadAssetFileNamesFilePlaceAndReason) {
    const AssetErrorCase cases[] = {
        {"wrong type", R"({"type": "CtTuning", "fields": {"Grip": "high"}})", "/fields/Grip",
         "number"},
        {"unknown field", R"({"type": "CtTuning", "fields": {"Gripp": 1}})", "/fields/Gripp",
         "unknown field"},
        {"unknown type", R"({"type": "Nope", "fields": {}})", "/type", "unknown asset type"},
        {"fields not a record", R"({"type": "CtTuning", "fields": 5})", "/fields", "expected"},
        {"truncated", "{\"type\": \"CtTuning\",\n \"fields\": {", "line 2", "JSON"},
    };
    // The counter ties files to cases: both loops go through the list in the same order, so case 0
    // is bad0.asset.json in each.
    int i = 0;
    for (const auto& c : cases) write("bad" + std::to_string(i++) + ".asset.json", c.text);
    useContent();
    i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string name = "bad" + std::to_string(i++);
        std::string why;
        EXPECT_EQ(Resources::loadAsset(name, why), nullptr);
        EXPECT_NE(why.find(name + ".asset.json"), std::string::npos) << why;
        EXPECT_NE(why.find(c.place), std::string::npos) << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

}  // namespace

namespace ct {

// A reader that asks every physics step for an asset that does not load must
// not read and parse its file every time; unloading asks for a fresh read.
TEST_F(ContentTest, AFailedAssetLoadIsNotReadAgainUntilUnloaded) {
    write("Broken.asset.json", R"({"type": "CtTuning", "fields": {"NoSuchField": 1}})");
    useContent();
    std::string first, second;
    EXPECT_EQ(Resources::loadAsset("Broken", first), nullptr);
    ASSERT_FALSE(first.empty());
    // The file is mended on disk, but the failure stands until asked afresh.
    write("Broken.asset.json", kTuning);
    EXPECT_EQ(Resources::loadAsset("Broken", second), nullptr);
    EXPECT_EQ(second, first);
    // The first attempt built one Tuning before the unknown field stopped it; reading the file
    // again would have made this 2.
    EXPECT_EQ(Tuning::made, 1);
    Resources::unload("Broken");
    // unload() drops a remembered failure as well as a loaded asset, so only now is the mended
    // file read.
    EXPECT_NE(Resources::load<Tuning>("Broken"), nullptr);
}

}  // namespace ct
