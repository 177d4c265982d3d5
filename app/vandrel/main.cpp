// The game: loads the scene and runs it in a window driven by real time, or
// with --headless at a fixed frame time with no window, then writes the
// report. The loop itself is engine::GameLoop.

#include "common/game_setup.h"
#include "display_controls.h"
#include "options.h"
#include "player_tracker.h"
#include "run_report.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/platform/desktop_advertising_sdk.h"
#include "engine/platform/game_loop.h"
#include "engine/platform/platform_services.h"
#include "game/flow/autopilot.h"
#include "game/flow/progress_store.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

fs::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "vandrel";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "vandrel";
    return fs::current_path() / "vandrel-data";
}

// One line on stderr, whatever the reason: further lines are counted, not shown.
int fail(const std::string& reason) {
    const size_t cut = reason.find('\n');
    std::string line = reason.substr(0, cut);
    if (cut != std::string::npos) {
        const auto more = std::count(reason.begin() + static_cast<long>(cut), reason.end(), '\n');
        line += " (and " + std::to_string(more) + " more)";
    }
    std::fprintf(stderr, "vandrel: %s\n", line.c_str());
    return 2;
}

bool isIndex(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos && s.size() < 9;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = parseOptions(argc, argv, error);
    if (!parsed) {
        std::fprintf(stderr, "vandrel: %s (see vandrel --help)\n", error.c_str());
        return 2;
    }
    const Options& o = *parsed;
    if (o.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    std::unique_ptr<std::ofstream> logFile;
    if (!o.logFile.empty()) {
        logFile = std::make_unique<std::ofstream>(o.logFile, std::ios::trunc);
        if (!*logFile) return fail("cannot write the log to " + o.logFile);
        engine::Log::addSink([f = logFile.get()](const engine::LogLine& line) {
            *f << (line.level == engine::LogLevel::Error ? "error: " : "") << line.text << "\n";
            f->flush();
        });
    }

    engine::Random::global().setSeed(o.seed);
    fs::path dataDir = o.dataDir.empty() ? defaultDataDir() : fs::path(o.dataDir);
    engine::PrefsStore prefs(dataDir / "prefs.json");
    engine::Prefs::setStore(&prefs);
    ProgressStore::RepairStoredValues();

    app::registerAll();
    auto world = std::make_unique<engine::World>();
    app::setUpAudio(*world, /*silent=*/o.headless);
    const fs::path content = app::defaultContentDir();
    if (!app::setUpScenes(*world, content, error)) return fail(error);
    if (!app::setUpInput(*world, content, error)) return fail(error);

    engine::PlatformServices& platform = engine::PlatformServices::of(*world);
    platform.setOffline(o.offline);
    platform.setHandheld(o.mobile);
    // Headless runs are checks: links are logged and kept, never opened.
    if (o.headless) platform.setLinkOpener([](const std::string&) { return true; });
    if (auto* ads = dynamic_cast<engine::DesktopAdvertisingSdk*>(&platform.ads()))
        ads->setFailLoads(o.adsFail);

    engine::InputScript* script = nullptr;
    if (!o.inputScript.empty()) {
        auto loadedScript = engine::InputScript::load(o.inputScript, error);
        if (!loadedScript) return fail("input script: " + error);
        script = loadedScript.get();
        engine::Input::of(*world).setScript(std::move(loadedScript));
    }

    RunReport run;
    // Every error of the run counts, a broken prefs.json among them.
    run.logErrorsAtStart = 0;
    // A scene file given by path (tests, demos) joins the end of the build list.
    const bool sceneFile = o.scene.size() > 11 && o.scene.ends_with(".scene.json");
    const auto loadStart = std::chrono::steady_clock::now();
    bool loaded = sceneFile
                      ? world->scenes().loadNow(app::addSceneFile(*world, content, o.scene), &error)
                  : isIndex(o.scene) ? world->scenes().loadNow(std::stoi(o.scene), &error)
                                     : world->scenes().loadNow(o.scene, &error);
    if (!loaded) return fail("scene " + o.scene + " does not load: " + error);
    // Created after the scene's objects, so it reads each frame's final state;
    // it outlives scene changes (a level restart keeps counting).
    engine::GameObject* tracking = world->createObject("RunTracker");
    tracking->setSurvivesSceneLoad(true);
    run.player = tracking->addComponent<PlayerTracker>();
    if (o.autopilot) tracking->addComponent<Autopilot>();

    engine::GameLoopSettings loop;
    loop.headless = o.headless;
    loop.controls = [w = world.get()] { return displayControls(*w); };
    loop.deviceReady = [w = world.get()](const engine::DeviceTraits& d) {
        applyStartingQuality(*w, d);
    };
    loop.gles = loop.window.gles = o.gles;
    loop.frameDt = static_cast<float>(o.frameDt);
    loop.screenshot = o.screenshot;
    loop.screenshotFrame = o.atFrame;
    // parseOptions has checked that the count fits.
    loop.frames = static_cast<int>(runFrames(o));
    if (!o.headless) {
        loop.seconds = o.seconds;
        // A picture of the whole screen: the window fills the display.
        loop.window.fullscreen = !o.screenshot.empty();
    }
    if (!o.screenshot.empty() && loop.frames >= 0 && loop.frames <= o.atFrame)
        return fail("--at-frame " + std::to_string(o.atFrame) + " is past the end of the run (" +
                    std::to_string(loop.frames) + " frames)");
    const engine::GameLoopResult ran = engine::GameLoop::run(*world, loop);
    run.realSeconds = ran.realSeconds;
    run.render = ran.render;
    run.device = ran.device;
    run.loadSeconds = run.player->SecondsToFirstFrame(loadStart);
    if (!ran.error.empty()) return fail(ran.error);
    if (!o.screenshot.empty() && !ran.screenshotTaken)
        return fail("the run ended before frame " + std::to_string(o.atFrame) +
                    "; no screenshot was taken");
    engine::Prefs::flushIfDirty();

    if (!o.reportFile.empty()) {
        if (!writeReport(o.reportFile, makeReport(*world, run), error)) return fail(error);
    }
    // A script that aimed at something missing did not test what it meant to.
    if (script && !script->errors().empty()) {
        std::string why = "input script: " + script->errors().front();
        if (script->errors().size() > 1)
            why += " (and " + std::to_string(script->errors().size() - 1) + " more)";
        return fail(why);
    }
    // Headless runs are checks: events the run never reached were not checked either.
    if (script && o.headless && !script->finished())
        return fail("input script " + script->file() + ": the run ended at frame " +
                    std::to_string(ran.frames) + " before all its events had run");
    world.reset();
    engine::Prefs::setStore(nullptr);
    return 0;
}
