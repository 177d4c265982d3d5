/*
 * Turns the command line into Options in two stages. The loop checks each value on its own, and
 * the tests after it check combinations, which can only be judged once every argument has been
 * read. The first problem ends the parse with its reason in error. runFrames is shared: the parser
 * uses it to refuse runs too long to count, and main then narrows the same result to an int.
 */
#include "options.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

const char* const kUsage =
    "usage: vandrel [--headless] [--mobile] [--autopilot] [--scene N|NAME]\n"
    "               [--seconds T | --frames N]\n"
    "               [--seed S] [--data-dir DIR] [--input-script FILE]\n"
    "               [--screenshot FILE --at-frame N] [--frame-dt SECONDS] [--offline]\n"
    "               [--log FILE] [--report FILE] [--ads-fail] [--gles]\n"
    "  --scene also takes a scene file (path ending in .scene.json)\n"
    "  --ads-fail makes every advert load fail (the desktop stand-in)\n"
    "  --gles draws through OpenGL ES 3.0, as on phones\n"
    "  --autopilot lets the race AI drive the player's car along the level's route\n";

namespace {

// Succeeds only when the whole text is one number: "10s" fails because parsing stops at the s.
// from_chars takes no leading space or plus sign, ignores the locale, and reports a value that
// does not fit the type. For an unsigned type it also refuses a minus sign, which is how --seed -1
// is rejected.
template <class T>
bool parseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

}  // namespace

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument whatever it looks like and moves i past it, so the loop does not
        // read it as an option. That lets "-1" reach the range checks below.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--mobile") {
            o.mobile = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--gles") {
            o.gles = true;
        } else if (a == "--ads-fail") {
            o.adsFail = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--scene") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) {
                error = "--scene needs a scene index or name";
                return std::nullopt;
            }
            o.scene = v;
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            // Negative counts must be refused, since -1 in Options means the option was not given.
            if (!parseNumber(v, o.frames) || o.frames < 0) {
                error = "--frames needs a whole number >= 0, not \"" + std::string(v) + "\"";
                return std::nullopt;
            }
        } else if (a == "--seconds") {
            if (!value(v)) return std::nullopt;
            // Written as a negated comparison to catch NaN, which from_chars accepts and which
            // compares false with everything. The upper bound also stops infinity.
            if (!parseNumber(v, o.seconds) || !(o.seconds >= 0) || o.seconds > 1e7) {
                error = "--seconds needs a number of seconds >= 0, not \"" + std::string(v) + "\"";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, o.seed)) {
                error = "--seed needs a whole number >= 0, not \"" + std::string(v) + "\"";
                return std::nullopt;
            }
        } else if (a == "--frame-dt") {
            if (!value(v)) return std::nullopt;
            // NaN is caught as for --seconds. The lower bound keeps runFrames from dividing by
            // zero.
            if (!parseNumber(v, o.frameDt) || !(o.frameDt >= kMinFrameDt) || o.frameDt > 1) {
                error =
                    "--frame-dt needs seconds from 0.000001 to 1, not \"" + std::string(v) + "\"";
                return std::nullopt;
            }
        } else if (a == "--at-frame") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, o.atFrame) || o.atFrame < 0) {
                error = "--at-frame needs a whole number >= 0, not \"" + std::string(v) + "\"";
                return std::nullopt;
            }
        } else if (a == "--data-dir" || a == "--input-script" || a == "--screenshot" ||
                   a == "--log" || a == "--report") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) {
                error = std::string(a) + " needs a file name";
                return std::nullopt;
            }
            std::string s(v);
            if (a == "--data-dir") o.dataDir = s;
            if (a == "--input-script") o.inputScript = s;
            if (a == "--screenshot") o.screenshot = s;
            if (a == "--log") o.logFile = s;
            if (a == "--report") o.reportFile = s;
        } else {
            error = "unknown option \"" + std::string(a) + "\"";
            return std::nullopt;
        }
    }
    // Presence is tested with >= 0, so an explicit 0 counts as given.
    if (o.frames >= 0 && o.seconds >= 0) {
        error = "give --frames or --seconds, not both";
        return std::nullopt;
    }
    if (!o.screenshot.empty() && o.atFrame < 0) {
        error = "--screenshot needs --at-frame N";
        return std::nullopt;
    }
    if (o.screenshot.empty() && o.atFrame >= 0) {
        error = "--at-frame needs --screenshot FILE";
        return std::nullopt;
    }
    // Frames count from 0, so a run ending on frame N has N + 1 frames; N itself must stay below
    // the limit for that sum to fit.
    if (o.atFrame >= kMaxRunFrames) {
        error = "--at-frame needs a frame below " + std::to_string(kMaxRunFrames);
        return std::nullopt;
    }
    // Reached by long headless runs: 1e7 seconds at a frame time of 1e-6 would be 1e13 frames.
    if (const long long frames = runFrames(o); frames > kMaxRunFrames) {
        error = "the run would last " + std::to_string(frames) + " frames; at most " +
                std::to_string(kMaxRunFrames) + " can run (a longer --frame-dt or fewer --seconds)";
        return std::nullopt;
    }
    // --at-frame 10 needs at least --frames 11. Only an explicit --frames is checked here; main
    // compares again with the final count, which covers headless runs set by --seconds.
    if (!o.screenshot.empty() && o.frames >= 0 && o.frames <= o.atFrame) {
        error = "--at-frame " + std::to_string(o.atFrame) + " is past the end of the run (" +
                std::to_string(o.frames) + " frames)";
        return std::nullopt;
    }
    return o;
}

long long runFrames(const Options& o) {
    // Without --frames or --seconds a screenshot run ends on its frame; a
    // headless run lasts ten seconds of game time, a windowed one until quit.
    const bool shotEnds = !o.screenshot.empty() && o.frames < 0 && o.seconds < 0;
    if (shotEnds) return static_cast<long long>(o.atFrame) + 1;
    if (o.frames >= 0) return o.frames;
    // A windowed run has no frame count even with --seconds; main hands the seconds to the loop
    // separately.
    if (!o.headless) return -1;
    const double seconds = o.seconds >= 0 ? o.seconds : 10.0;
    // Part of a frame counts as a whole one: 0.11 s at 0.05 s is 2.2, so 3 frames. The small
    // subtraction keeps a rounding error just above a whole number from adding a frame.
    const double frames = std::ceil(seconds / o.frameDt - 1e-9);
    // Compared as a double first: the conversion is undefined past the range.
    constexpr double kMaxCount = 9e18;
    return frames > kMaxCount ? static_cast<long long>(kMaxCount) : static_cast<long long>(frames);
}
