// The vehicle test bench: drives one car template through fixed manoeuvres
// on a flat asphalt pad, headless, and prints what a tuner needs to know.
//
//   vandrel-dyno --list
//   vandrel-dyno --car NAME [--test accel|brake|skidpad|topspeed|slope|coast|all] [--json]
//                [--trace FILE] [--plot FILE.png]

#include "common/game_setup.h"
#include "manoeuvres.h"
#include "plot.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: vandrel-dyno --list | --car TEMPLATE [--test "
    "accel|brake|skidpad|topspeed|slope|coast|all]"
    " [--json] [--trace FILE] [--plot FILE.png]\n";

// Returns the exit status as well as printing, so callers can write "return fail(...)". Status 2
// marks a reported failure; main returns 1 for an exception.
int fail(const std::string& reason) {
    std::fprintf(stderr, "vandrel-dyno: %s\n", reason.c_str());
    return 2;
}

// Lists the names that --car accepts: cars/coupe.template.json gives "coupe". If the folder cannot
// be opened, the error code keeps the iterator from throwing and the list comes back empty.
std::vector<std::string> carTemplates(const fs::path& content) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(content / "cars", ec)) {
        const std::string file = e.path().filename().string();
        const std::string ext = ".template.json";
        // The size must be strictly greater, so a file called just ".template.json" does not yield
        // an empty name.
        if (file.size() > ext.size() &&
            file.compare(file.size() - ext.size(), ext.size(), ext) == 0)
            names.push_back(file.substr(0, file.size() - ext.size()));
    }
    // Directory order is unspecified; sorting keeps the --list output stable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string fmt1(float v, const char* unit) {
    if (std::isnan(v)) return "n/a";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f %s", v, unit);
    return buf;
}

// Rounds to three decimals, 9.87654 becoming 9.877. The work is done in double because a rounded
// float would widen to a value with a long tail of digits. An unmeasured NaN becomes null.
nlohmann::json num(float v) {
    return std::isnan(v) ? nlohmann::json(nullptr)
                         : nlohmann::json(std::round(double(v) * 1000) / 1000);
}

}  // namespace

// Parses and checks the arguments before it touches the engine, then runs the chosen manoeuvres
// into one Results and prints that as text or JSON. Values left unmeasured stay NaN, so the report
// has the same rows whichever test was chosen.
int run(int argc, char** argv) {
    bool list = false, json = false;
    std::string car, test = "all", tracePath, plotPath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and advances i, so the loop does not read
        // it again as an option. At the end of the list it returns false and leaves out unchanged.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        if (a == "--list") {
            list = true;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--car") {
            if (!value(car)) return fail("--car needs a template name");
        } else if (a == "--test") {
            if (!value(test))
                return fail("--test needs accel, brake, skidpad, topspeed, slope, coast or all");
        } else if (a == "--trace") {
            if (!value(tracePath)) return fail("--trace needs a file name");
        } else if (a == "--plot") {
            if (!value(plotPath)) return fail("--plot needs a file name");
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            return fail("unknown argument \"" + a + "\"");
        }
    }
    const std::vector<std::string> tests = {"accel", "brake", "skidpad", "topspeed",
                                            "slope", "coast", "all"};
    if (std::find(tests.begin(), tests.end(), test) == tests.end())
        return fail("unknown test \"" + test +
                    "\" (accel, brake, skidpad, topspeed, slope, coast or all)");
    // Together these two checks let through exactly one of --list and --car.
    if (list && !car.empty()) return fail("--list and --car do not go together");
    if (!list && car.empty()) return fail("give --list or --car TEMPLATE");

    // Silences the engine's log on stderr; fail() writes there directly, so its messages still
    // appear.
    engine::Log::setStderr(false);
    // Classes and content root must be in place before the first Rig, which loads its templates by
    // names relative to that root.
    app::registerAll();
    const fs::path content = app::defaultContentDir();
    engine::Resources::setContentRoot(content);
    const auto names = carTemplates(content);
    if (list) {
        for (const auto& n : names) std::printf("%s\n", n.c_str());
        return 0;
    }
    if (std::find(names.begin(), names.end(), car) == names.end())
        return fail("no car template \"" + car + "\" (see --list)");

    std::FILE* trace = nullptr;
    if (!tracePath.empty()) {
        trace = std::fopen(tracePath.c_str(), "w");
        if (!trace) return fail("cannot write " + tracePath + ": " + std::strerror(errno));
        // This header must match the rows written by Rig::step: five columns, then three for each
        // wheel, 17 in all for four wheels.
        std::fputs("test,time_s,speed_ms,engine_rpm,gear", trace);
        for (const char* w : {"fl", "fr", "rl", "rr"})
            std::fprintf(trace, ",%s_fwd_slip,%s_side_slip,%s_rpm", w, w, w);
        std::fputc('\n', trace);
    }

    // A fixed seed makes random draws repeat from run to run. It is set once, not before each
    // manoeuvre.
    engine::Random::global().setSeed(1);
    dyno::Results r;
    std::string error;
    const std::string tmpl = "cars/" + car;
    const bool all = test == "all";
    bool ok = true;
    // The first failure skips the remaining manoeuvres and keeps its reason in error. Top speed
    // has to follow acceleration: it clears the shift points before recording its own, whereas
    // runAccel only appends, so the reverse order would list two runs' shifts together.
    if (ok && (all || test == "accel")) ok = dyno::runAccel(tmpl, r, trace, error);
    if (ok && (all || test == "topspeed")) ok = dyno::runTopSpeed(tmpl, r, trace, error);
    if (ok && (all || test == "brake")) ok = dyno::runBrake(tmpl, r, trace, error);
    if (ok && (all || test == "skidpad")) ok = dyno::runSkidpad(tmpl, r, trace, error);
    if (ok && (all || test == "slope")) ok = dyno::runSlope(tmpl, r, trace, error);
    if (ok && (all || test == "coast")) ok = dyno::runCoast(tmpl, r, trace, error);
    // Closed before the result is checked, so the file is complete on failure too.
    if (trace) std::fclose(trace);
    if (!ok) return fail(error);
    if (!plotPath.empty()) {
        // The plot needs the samples that only the top-speed run records, so after another test,
        // such as brake, that run is made now. It gets no trace because the file is already
        // closed. It also fills in the top speed and shift points of the report.
        if (r.run.empty()) ok = dyno::runTopSpeed(tmpl, r, nullptr, error);
        if (!ok) return fail(error);
        const std::string why =
            dyno::writeRunPlot(r.run, car + ", full throttle from rest", 7500, 6,
                               (content / "fonts" / "DejaVuSans.ttf").string(), plotPath);
        // An empty string from writeRunPlot means the plot was written.
        if (!why.empty()) return fail(why);
    }

    // Every key is written whichever test ran, so a reader can count on finding them all, with
    // null for what was not measured.
    if (json) {
        nlohmann::json j;
        j["car"] = car;
        j["accel_0_100_s"] = num(r.accel_0_100_s);
        j["accel_0_400m_s"] = num(r.accel_0_400m_s);
        j["top_speed_kmh"] = num(r.top_speed_kmh);
        nlohmann::json shifts = nlohmann::json::array();
        for (float s : r.shift_rpm) shifts.push_back(std::round(s));
        j["shift_rpm"] = shifts;
        j["brake_100_0_m"] = num(r.brake_100_0_m);
        j["skidpad_g"] = num(r.skidpad_g);
        j["slope_creep_m"] = num(r.slope_creep_m);
        j["slope_free_roll_m"] = num(r.slope_free_roll_m);
        j["slope_free_roll_10_m"] = num(r.slope_free_roll_10_m);
        j["coast_100_ms2"] = num(r.coast_100_ms2);
        j["coast_50_ms2"] = num(r.coast_50_ms2);
        j["nan"] = r.nan;
        std::printf("%s\n", j.dump().c_str());
        return 0;
    }
    // Joins the shift points as whole numbers: 6512.4 and 6498.7 give "6512, 6499".
    std::string shifts;
    for (float s : r.shift_rpm)
        shifts += (shifts.empty() ? "" : ", ") + std::to_string(int(std::round(s)));
    if (shifts.empty()) shifts = "n/a";
    std::printf("car               %s\n", car.c_str());
    std::printf("0-100 km/h        %s\n", fmt1(r.accel_0_100_s, "s").c_str());
    std::printf("0-400 m           %s\n", fmt1(r.accel_0_400m_s, "s").c_str());
    std::printf("top speed         %s\n", fmt1(r.top_speed_kmh, "km/h").c_str());
    std::printf("shift points      %s rpm\n", shifts.c_str());
    std::printf("100-0 km/h        %s\n", fmt1(r.brake_100_0_m, "m").c_str());
    std::printf("skidpad (R 50 m)  %s\n", fmt1(r.skidpad_g, "g").c_str());
    // Metres become centimetres, and the text is cut to five characters rather than rounded:
    // 0.123456 m shows as 12.34 cm.
    std::printf("creep on 10 deg   %s\n",
                std::isnan(r.slope_creep_m)
                    ? "n/a"
                    : (std::to_string(r.slope_creep_m * 100).substr(0, 5) + " cm").c_str());
    std::printf("free roll 3 deg   %s (10 s, neutral, no brake)\n",
                fmt1(r.slope_free_roll_m, "m").c_str());
    std::printf("free roll 10 deg  %s\n", fmt1(r.slope_free_roll_10_m, "m").c_str());
    std::printf("coast at 100      %s\n", fmt1(r.coast_100_ms2, "m/s2").c_str());
    std::printf("coast at 50       %s\n", fmt1(r.coast_50_ms2, "m/s2").c_str());
    // A NaN is reported in the output only; the exit status stays 0.
    std::printf("NaN in any step   %s\n", r.nan ? "YES" : "no");
    return 0;
}

int main(int argc, char** argv) {
    // Nothing below expects to throw; if something does, say so and fail.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", "vandrel-dyno", e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unexpected failure\n", "vandrel-dyno");
    }
    return 1;
}
