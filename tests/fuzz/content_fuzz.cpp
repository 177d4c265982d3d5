// The content loader: one file per input, read the way the game reads it.
// A JSON object with an "objects" list is a scene, one with a "type" name
// and no "components" a data asset, anything else a template. Scenes and
// templates are built into a world (tree builder, component creation and
// their creation hooks) and stepped a few physics steps. A bad file must give
// a reason and leave nothing behind; it must never crash or hang.

#include "fuzz_check.h"
#include "fuzz_target.h"

#include "common/game_setup.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kSteps = 3;
// The file under test sits in the content tree, so its references resolve
// against the game's own templates and assets.
constexpr const char* kTemplateName = "fuzz/Input";
constexpr const char* kAssetName = "fuzz/InputAsset";

struct Setup {
    fs::path root;
    fs::path scene, templ, asset;
};

const Setup& setup() {
    static const Setup s = [] {
        engine::Log::setStderr(false);
        app::registerAll();
        Setup st;
        st.root = fs::temp_directory_path() / ("vandrel-fuzz-content-" + std::to_string(getpid()));
        fs::remove_all(st.root);
        fs::copy(app::defaultContentDir(), st.root, fs::copy_options::recursive);
        fs::create_directories(st.root / "fuzz");
        st.scene = st.root / "fuzz" / "Input.scene.json";
        st.templ = st.root / "fuzz" / "Input.template.json";
        st.asset = st.root / "fuzz" / "InputAsset.asset.json";
        // Present before the resources index the tree, rewritten per input.
        for (const fs::path& f : {st.templ, st.asset}) std::ofstream(f) << "{}";
        engine::Resources::setContentRoot(st.root);
        return st;
    }();
    return s;
}

void write(const fs::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

enum class Kind { Scene, Asset, Template };

Kind kindOf(const uint8_t* data, size_t size) {
    const engine::Json j = engine::Json::parse(data, data + size, nullptr, false);
    if (!j.is_object()) return Kind::Template;
    if (j.contains("objects")) return Kind::Scene;
    if (j.contains("type") && !j.contains("components")) return Kind::Asset;
    return Kind::Template;
}

// FUZZ_VERBOSE=1 prints what each input did, for a look at one input.
void tell(const char* kind, bool loaded, const std::string& error) {
    static const bool verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
    if (verbose)
        std::fprintf(stderr, "  %s %s%s\n", kind,
                     loaded ? "loaded" : "refused: ", loaded ? "" : error.c_str());
}

void step(engine::World& world) {
    for (int i = 0; i < kSteps; ++i) world.frame(engine::Time::kFixedDeltaTime);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Setup& s = setup();
    std::string error;
    switch (kindOf(data, size)) {
        case Kind::Scene: {
            write(s.scene, data, size);
            engine::World world;
            app::setUpAudio(world, true);
            const size_t before = world.objects().size();
            const bool loaded = engine::content::loadScene(world, s.scene, error);
            tell("scene", loaded, error);
            if (loaded) {
                step(world);
            } else {
                FUZZ_CHECK(!error.empty(), "scene refused without a reason");
                FUZZ_CHECK(world.objects().size() == before, "a refused scene left %zu objects",
                           world.objects().size() - before);
            }
            break;
        }
        case Kind::Asset: {
            write(s.asset, data, size);
            engine::Resources::unload(kAssetName);
            const bool loaded = engine::Resources::loadAsset(kAssetName, error) != nullptr;
            tell("asset", loaded, error);
            if (!loaded) FUZZ_CHECK(!error.empty(), "asset refused without a reason");
            engine::Resources::unload(kAssetName);
            break;
        }
        case Kind::Template: {
            write(s.templ, data, size);
            engine::Resources::unload(kTemplateName);
            engine::GameObject* root = engine::Resources::loadTemplate(kTemplateName, error);
            tell("template", root != nullptr, error);
            if (!root) {
                FUZZ_CHECK(!error.empty(), "template refused without a reason");
            } else {
                engine::World world;
                app::setUpAudio(world, true);
                world.instantiate(*root);
                step(world);
            }
            engine::Resources::unload(kTemplateName);
            break;
        }
    }
    return 0;
}
