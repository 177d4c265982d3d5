/*
 * Checks that audio sources described in scene JSON, and clip assets looked up by resource name,
 * become live state in the audio system, and that bad input is refused with an error naming the
 * field at fault. One fixture registers the component types and default clips, then feeds
 * one-object scenes through the content loader into its own World. The other writes WAV and asset
 * files into a temporary folder and points the static Resources at it, so it must reset that root
 * when it ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_components.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_world.h"
#include "engine/audio/default_clips.h"
#include "engine/audio/wav_file.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// The World is new for each test, but clips are registered through calls that take no World. The
// constructor runs again for each test in a process, so registering twice has to be harmless.
class AudioContent : public ::testing::Test {
protected:
    AudioContent() {
        Log::setStderr(false);
        registerAudioComponents();
        registerDefaultClips();
    }

    // Loads one object carrying one AudioSource with the given fields.
    bool loadSource(const Json& fields, std::string& error) {
        // Works on a copy because the type is added here; a "type" already in the fields would be
        // overwritten.
        Json component = fields;
        component["type"] = "AudioSource";
        // One object with one component, so errors about the source start at
        // /objects/0/components/0. The x of 4 is read back later from the source's state.
        const Json scene = {{"objects", Json::array({{{"name", "Car"},
                                                      {"position", {4, 0, 2}},
                                                      {"components", Json::array({component})}}})}};
        return content::loadSceneJson(world, scene, "test.scene.json", error);
    }

    static AudioClipAsset* named(const char* name) { return Resources::load<AudioClipAsset>(name); }

    World world;
};

TEST_F(AudioContent, DefaultClipsAreRegisteredOnceUnderBothNames) {
    AudioClipAsset* full = named("sounds/engine");
    AudioClipAsset* bare = named("engine");
    ASSERT_NE(full, nullptr);
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(full->clip(), nullptr);
    // Compares the clips rather than the assets: both names must lead to the same sample data.
    EXPECT_EQ(full->clip(), bare->clip());
    EXPECT_GT(full->lengthSeconds(), 0.0f);

    // Taken before registering again, so the checks below concern the asset that was there first.
    Ref<AudioClipAsset> held(full);
    EXPECT_EQ(registerDefaultClips(99), 0);  // already there: nothing is replaced
    EXPECT_TRUE(held);
    EXPECT_EQ(named("sounds/engine"), full);
    for (const DefaultClipInfo& info : defaultClipInfos())
        EXPECT_NE(named((std::string("sounds/") + info.name).c_str()), nullptr) << info.name;
}

TEST_F(AudioContent, SceneSourceNamesItsClipByResourceName) {
    std::string error;
    // Blend and distances are given as JSON integers on purpose: whole numbers must be accepted
    // for float settings.
    ASSERT_TRUE(loadSource({{"clip", "sounds/engine"},
                            {"loop", true},
                            {"volume", 0.5},
                            {"pitch", 1.25},
                            {"spatialBlend", 1},
                            {"minDistance", 2},
                            {"maxDistance", 90}},
                           error))
        << error;
    auto* s = world.find("Car")->getComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->clip(), named("sounds/engine"));
    EXPECT_TRUE(s->isPlaying());  // plays on creation unless told otherwise
    const SourceState* st = s->state();
    ASSERT_NE(st, nullptr);
    // The audio system's state holds the clip itself, not the asset, hence the clip() on the
    // expected side.
    EXPECT_EQ(st->clip, named("engine")->clip());
    EXPECT_TRUE(st->loop);
    EXPECT_FLOAT_EQ(st->volume, 0.5f);
    EXPECT_FLOAT_EQ(st->pitch, 1.25f);
    EXPECT_FLOAT_EQ(st->spatialBlend, 1.0f);
    EXPECT_FLOAT_EQ(st->minDistance, 2.0f);
    EXPECT_FLOAT_EQ(st->maxDistance, 90.0f);
    // No update runs between loading and this check, so the object's position must reach the
    // source during the load.
    EXPECT_FLOAT_EQ(st->position.x, 4.0f);
}

TEST_F(AudioContent, AssetFormOfTheReferenceLoadsToo) {
    std::string error;
    // The reference may be an object with an "asset" key as well as a plain string; saving writes
    // the object form.
    ASSERT_TRUE(loadSource({{"clip", {{"asset", "blowoff"}}}, {"playOnAwake", false}}, error))
        << error;
    auto* s = world.find("Car")->getComponent<AudioSource>();
    EXPECT_EQ(s->clip(), named("blowoff"));
    EXPECT_FALSE(s->isPlaying());
}

struct BadCase {
    // Also becomes the test's name once its spaces are replaced, so it must be unique and
    // otherwise hold only letters, digits or underscores.
    const char* what;
    Json fields;
    const char* pointer;  // where the error must point
};

class AudioContentErrors : public AudioContent, public ::testing::WithParamInterface<BadCase> {};

TEST_P(AudioContentErrors, BadSourceFailsCleanlyNamingTheField) {
    const BadCase& c = GetParam();
    std::string error;
    EXPECT_FALSE(loadSource(c.fields, error));
    EXPECT_NE(error.find(c.pointer), std::string::npos) << error;
    // A refused scene must leave nothing behind: neither the object in the world nor a source slot
    // taken in the audio system.
    EXPECT_EQ(world.find("Car"), nullptr);
    EXPECT_EQ(AudioWorld::of(world).system().sourceCount(), 0);
}

// Each case has one fault. For the reversed range, 10 to 5, the error belongs to maxDistance; the
// misspelt field is matched by its bare name, not a full path.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioContentErrors,
    ::testing::Values(
        BadCase{"unknown clip", {{"clip", "sounds/nothing"}}, "/objects/0/components/0/clip"},
        BadCase{"clip of a number", {{"clip", 3}}, "/objects/0/components/0/clip"},
        BadCase{"volume above one", {{"volume", 2}}, "/objects/0/components/0/volume"},
        BadCase{"negative pitch", {{"pitch", -1}}, "/objects/0/components/0/pitch"},
        BadCase{"range upside down",
                {{"minDistance", 10}, {"maxDistance", 5}},
                "/objects/0/components/0/maxDistance"},
        BadCase{"misspelt field", {{"volumme", 1}}, "volumme"}),
    [](const auto& info) {
        // GoogleTest does not accept spaces in parameter names: "volume above one" becomes
        // "volume_above_one".
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST_F(AudioContent, CopyOfALiveObjectKeepsItsClipAndSettings) {
    std::string error;
    ASSERT_TRUE(loadSource({{"clip", "sounds/engine"}, {"pitch", 0.75}, {"loop", true}}, error))
        << error;
    GameObject* original = world.find("Car");
    const Json saved = content::save(*original);
    // The clip was loaded from a plain string, yet it is saved in the object form.
    EXPECT_EQ(saved["components"][0]["clip"], Json({{"asset", "sounds/engine"}}));

    GameObject* copy = world.instantiate(*original);
    ASSERT_NE(copy, nullptr);
    auto* a = original->getComponent<AudioSource>();
    auto* b = copy->getComponent<AudioSource>();
    EXPECT_EQ(b->clip(), a->clip());
    EXPECT_FLOAT_EQ(b->pitch(), 0.75f);
    EXPECT_TRUE(b->isPlaying());
    // The copy shares the clip but needs a source of its own, or stopping one would stop both.
    EXPECT_NE(b->sourceId(), a->sourceId());
}

// Clip assets read from WAV files under a throw-away content folder.
class AudioClipFiles : public ::testing::Test {
protected:
    AudioClipFiles() {
        Log::setStderr(false);
        registerAudioComponents();
        // The test's name in the path keeps the tests of one run out of each other's files.
        root = std::filesystem::temp_directory_path() /
               ("vandrel_audio_clip_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root / "sounds");
        Resources::setContentRoot(root);
    }
    ~AudioClipFiles() override {
        // Resets the root before deleting, so Resources is not left pointing at a removed folder.
        // The error_code overload reports failure without throwing, which matters in a destructor.
        Resources::setContentRoot({});
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    void writeAsset(const char* name, const std::string& file) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test loads it. The "file" value is relative to the content root, not to the sounds
        // folder.
        std::ofstream(root / "sounds" / (std::string(name) + ".asset.json"))
            << Json{{"type", "AudioClip"}, {"fields", {{"file", file}}}}.dump();
    }

    std::filesystem::path root;
};

TEST_F(AudioClipFiles, AssetFileLoadsItsWav) {
    // 2205 samples at 22050 a second last 0.1 s, the length expected below.
    std::vector<float> samples(2205, 0.5f);
    const auto clip = AudioClip::fromSamples("horn", 22050, std::move(samples));
    ASSERT_TRUE(wav::write((root / "sounds" / "horn.wav").string(), *clip));
    writeAsset("horn", "sounds/horn.wav");
    std::string why;
    // The cast gives null both when loading fails and when the asset is of another type, so one
    // assertion covers both.
    auto* asset = dynamic_cast<AudioClipAsset*>(Resources::loadAsset("sounds/horn", why));
    ASSERT_NE(asset, nullptr) << why;
    ASSERT_NE(asset->clip(), nullptr);
    EXPECT_EQ(asset->clip()->sampleRate(), 22050);
    EXPECT_NEAR(asset->lengthSeconds(), 0.1f, 1e-6f);
}

TEST_F(AudioClipFiles, AssetFileMayNotReachOutsideTheContentFolder) {
    // The first path climbs out of the content root; the second stays inside but names no file.
    // Both must blame the same field, and only the first must mention the folder rule.
    writeAsset("escape", "../../etc/passwd");
    writeAsset("missing", "sounds/none.wav");
    std::string why;
    EXPECT_EQ(Resources::loadAsset("sounds/escape", why), nullptr);
    EXPECT_NE(why.find("/fields/file"), std::string::npos) << why;
    EXPECT_NE(why.find("inside the content folder"), std::string::npos) << why;
    // Cleared so that the last check cannot pass on text left by the first failure.
    why.clear();
    EXPECT_EQ(Resources::loadAsset("sounds/missing", why), nullptr);
    EXPECT_NE(why.find("/fields/file"), std::string::npos) << why;
}

}  // namespace
}  // namespace engine
