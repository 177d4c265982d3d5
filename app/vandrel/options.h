#pragma once
// The game's command line. Kept stable: tests, benches and scripts use it.

#include <cstdint>
#include <optional>
#include <string>

struct Options {
    bool headless = false;
    bool mobile = false;
    bool offline = false;
    bool autopilot = false;  ///< the race AI drives the player's car
    bool gles = false;
    bool adsFail = false;     ///< the desktop advert stand-in fails every load
    std::string scene = "0";  ///< build-list index or scene name
    int frames = -1;          ///< -1: not given
    double seconds = -1;      ///< -1: not given
    unsigned long long seed = 1;
    double frameDt = 1.0 / 60.0;  ///< s, fixed frame time of headless runs
    std::string dataDir;
    std::string inputScript;
    std::string screenshot;
    int atFrame = -1;
    std::string logFile;
    std::string reportFile;
    bool help = false;
};

/// Parses argv; on error returns nullopt and a one-line reason. A run whose
/// frame count would not fit runFrames() is an error here.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);

/// The frames the game loop runs, worked out in 64 bits: --frames, --seconds
/// at the frame time, the screenshot's frame, or ten seconds headless; -1
/// for a window left open until quit.
long long runFrames(const Options& o);

/// The most frames one run can count.
inline constexpr long long kMaxRunFrames = 2147483647;
/// The shortest frame time: below it a float frame time loses its meaning.
inline constexpr double kMinFrameDt = 1e-6;

extern const char* const kUsage;
