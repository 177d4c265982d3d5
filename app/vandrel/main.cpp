// The game. Until the window lands every run is headless: it loads the
// scene, runs a fixed number of frames at a fixed frame time and exits.

#include "common/game_setup.h"
#include "options.h"
#include "run_report.h"

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/random.h"
#include "engine/core/world.h"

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

int fail(const std::string& reason) {
    std::fprintf(stderr, "vandrel: %s\n", reason.c_str());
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
    if (!o.headless) engine::Log::info("No window yet: running headless");

    engine::Random::global().setSeed(o.seed);
    fs::path dataDir = o.dataDir.empty() ? defaultDataDir() : fs::path(o.dataDir);
    engine::PrefsStore prefs(dataDir / "prefs.json");
    engine::Prefs::setStore(&prefs);

    app::registerAll();
    auto world = std::make_unique<engine::World>();
    app::setUpAudio(*world, /*silent=*/true);
    if (!app::setUpScenes(*world, app::defaultContentDir(), error)) return fail(error);

    RunReport run;
    run.logErrorsAtStart = engine::Log::errorCount();
    bool loaded = isIndex(o.scene) ? world->scenes().loadNow(std::stoi(o.scene), &error)
                                   : world->scenes().loadNow(o.scene, &error);
    if (!loaded) return fail("scene " + o.scene + " does not load: " + error);

    int frames = o.frames >= 0    ? o.frames
                 : o.seconds >= 0 ? static_cast<int>(std::ceil(o.seconds / o.frameDt - 1e-9))
                                  : static_cast<int>(std::ceil(10.0 / o.frameDt));
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) world->frame(static_cast<float>(o.frameDt));
    run.realSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    engine::Prefs::flushIfDirty();

    if (!o.reportFile.empty()) {
        if (!writeReport(o.reportFile, makeReport(*world, run), error)) return fail(error);
    }
    world.reset();
    engine::Prefs::setStore(nullptr);
    return 0;
}
