// The race soak: computer-driven cars on the test circuit for an hour of game
// time, with random driver inputs and random resets thrown in. Every second
// of game time it checks each car: no NaN or infinity in its pose or motion,
// not below the ground; and at the end that no error line was written and
// memory stayed flat. Prints its figures; exit 1 when a check failed.
// Long-running, so not part of CI: scripts/soak runs it.
//
//   vandrel-race-soak [--seconds T] [--cars K] [--seed S]

#include "race_field.h"

#include "common/game_setup.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "kit/ai/race_ai_control.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/scripted_car_control.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Rolled only while the computer driver has the car, so a takeover starts after about 20 s of its
// driving on average.
constexpr float kStartDrivingChance = 0.05f;  // per car and second
// With ten cars over an hour this makes about 10 * 3600 * 0.01 = 360 resets.
constexpr float kResetChance = 0.01f;         // per car and second
constexpr float kBelowGroundMargin = 2.0f;    // m under the road's ground box
constexpr double kWarmUpSeconds = 300;        // memory is measured from here
constexpr double kMaxGrowthBytes = 8.0 * 1024 * 1024;

// The first two fields of statm are total and resident size in pages, hence the page size factor:
// 25600 pages of 4096 bytes are 100 MB. If the file cannot be read the result is 0.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

bool finite(const engine::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A car the soak drives itself for a while instead of its computer driver.
struct Takeover {
    // The car is given the address of this control, so the object must not move while a takeover
    // runs.
    Torvek::ScriptedCarControl control;
    // Whole seconds of game time; 0 means the computer driver has the car.
    float secondsLeft = 0;
};

}  // namespace

// Each pass of the main loop is one second of game time: hand out controls and resets, step the
// world, then check every car and sample memory. Exit code 2 means the field could not be built,
// as distinct from 1 for a failed check.
int main(int argc, char** argv) {
    double seconds = 3600;
    int cars = 10;
    unsigned seed = 1;
    // Options are read in pairs. Unknown names are skipped with their value, and a last option
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (a == "--cars")
            cars = std::atoi(argv[i + 1]);
        else if (a == "--seed")
            seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
    }
    engine::Log::setStderr(false);
    std::vector<std::string> errors;
    // Keeps the first 20 error texts for the report only; the verdict uses the log's own count,
    // which has no such limit.
    engine::Log::addSink([&errors](const engine::LogLine& line) {
        if (line.level == engine::LogLevel::Error && errors.size() < 20)
            errors.push_back(line.text);
    });
    app::registerAll();
    engine::Resources::setContentRoot(app::defaultContentDir());
    engine::Random::global().setSeed(seed);
    // A generator separate from the engine's, so the draws made here do not shift the engine's
    // random sequence. The same seed repeats the same draws.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0, 1);

    engine::World world;
    bench::RaceField field;
    std::string error;
    if (!field.build(world, "TestCircuit", cars, error)) {
        std::fprintf(stderr, "vandrel-race-soak: %s\n", error.c_str());
        return 2;
    }
    // The lowest top of the roads' ground boxes.
    float groundTop = std::numeric_limits<float>::max();
    // Adding 0.5 goes from the centre to the top of a box one unit high. At least one object named
    // Ground is needed: without it groundTop stays at the largest float and every car counts as
    // below it.
    for (engine::BoxCollider* box : world.findObjectsOfType<engine::BoxCollider>())
        if (box->gameObject().name() == "Ground")
            groundTop = std::min(groundTop, box->transform().position().y + 0.5f);

    // Sized once and never grown, because cars are handed pointers into its elements.
    std::vector<Takeover> takeovers(field.drivers.size());
    const float dt = engine::Time::kFixedDeltaTime;
    // Rounded rather than truncated: a step stored slightly too large would give 49.99 and lose a
    // step each second.
    const int stepsPerSecond = static_cast<int>(std::lround(1.0 / dt));
    const long long totalSeconds = static_cast<long long>(seconds);
    // Taken after the field is built, so errors logged during loading do not fail the run, though
    // their texts still appear in the report.
    const int errorsAtStart = engine::Log::errorCount();
    long long nonFinite = 0, belowGround = 0, resets = 0, takeoverCount = 0;
    double lowest = std::numeric_limits<double>::max();
    double rssWarm = 0, rssPeak = 0;
    const auto start = std::chrono::steady_clock::now();

    for (long long second = 0; second < totalSeconds; ++second) {
        for (size_t c = 0; c < field.drivers.size(); ++c) {
            Torvek::RaceAIControl* ai = field.drivers[c];
            Torvek::CarController* car = ai->Car();
            if (!car) continue;
            Takeover& t = takeovers[c];
            // The countdown runs only during a takeover, and the computer driver gets the car back
            // on the pass that reaches 0. The next test may start a new takeover in that same
            // second.
            if (t.secondsLeft > 0 && (t.secondsLeft -= 1) <= 0) car->SetCarControl(ai);
            if (t.secondsLeft <= 0 && unit(rng) < kStartDrivingChance) {
                t.control.AccelerationValue = unit(rng);
                t.control.BrakeReverseValue = unit(rng) < 0.3f ? unit(rng) : 0.0f;
                // Maps 0 to 1 onto full left to full right, -1 to 1.
                t.control.HorizontalValue = unit(rng) * 2 - 1;
                t.control.HandBrakeValue = unit(rng) < 0.1f;
                t.control.BoostValue = unit(rng) < 0.1f;
                // A draw of 0.5 gives 1 + floor(2.5) = 3, and the car is then driven for three
                // passes before it is handed back.
                t.secondsLeft = 1 + std::floor(unit(rng) * 5);
                car->SetCarControl(&t.control);
                ++takeoverCount;
            }
            if (unit(rng) < kResetChance) {
                car->ResetVehicle();
                ++resets;
            }
        }
        for (int s = 0; s < stepsPerSecond; ++s) world.frame(dt);

        for (Torvek::RaceAIControl* ai : field.drivers) {
            const engine::Vec3 p = ai->transform().position();
            const auto* rb = ai->gameObject().getComponent<engine::RigidBody>();
            // A car without a rigid body is checked by position alone.
            if (!finite(p) || (rb && (!finite(rb->velocity()) || !finite(rb->angularVelocity())))) {
                // Every bad state is counted, but only the first five are printed.
                if (nonFinite++ < 5)
                    std::printf("  t=%llds %s: not finite\n", second + 1,
                                ai->gameObject().name().c_str());
                // NaN compares false with everything, so the ground check below would let it
                // through; an infinity would spoil the lowest height.
                continue;
            }
            lowest = std::min(lowest, static_cast<double>(p.y));
            // The count rises only when the height test holds, because the second operand is
            // skipped otherwise.
            if (p.y < groundTop - kBelowGroundMargin && belowGround++ < 5)
                std::printf("  t=%llds %s: %.2f m, below the ground at %.2f m\n", second + 1,
                            ai->gameObject().name().c_str(), p.y, groundTop);
        }
        const double rss = residentBytes();
        if (second + 1 == static_cast<long long>(kWarmUpSeconds)) rssWarm = rss;
        // The peak includes the warm-up sample itself, so growth cannot be negative.
        if (second + 1 >= static_cast<long long>(kWarmUpSeconds)) rssPeak = std::max(rssPeak, rss);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rssEnd = residentBytes();
    const int errorLines = engine::Log::errorCount() - errorsAtStart;
    // Uses the peak, not the final figure, so a rise that later falls back still counts. A run
    // shorter than the warm-up has no starting sample and reports 0.
    const double growth = rssWarm > 0 ? rssPeak - rssWarm : 0;
    const bool flat = growth <= kMaxGrowthBytes;

    std::printf("race soak: %d cars, %lld s of game time in %.0f s wall, seed %u\n",
                static_cast<int>(field.drivers.size()), totalSeconds, wall, seed);
    std::printf("  random takeovers %lld, random resets %lld, AI resets", takeoverCount, resets);
    for (auto* d : field.drivers) std::printf(" %d", d->ResetCount());
    std::printf(
        "\n  non-finite states %lld, below the ground %lld (lowest car %.2f m, ground %.2f m)\n",
        nonFinite, belowGround, lowest, groundTop);
    std::printf("  error lines %d\n", errorLines);
    for (const std::string& e : errors) std::printf("    %s\n", e.c_str());
    std::printf(
        "  resident memory: %.1f MB at %.0f s, peak %.1f MB after, %.1f MB at the end "
        "(growth %.2f MB, %s)\n",
        rssWarm / 1048576, kWarmUpSeconds, rssPeak / 1048576, rssEnd / 1048576, growth / 1048576,
        flat ? "flat" : "GROWING");
    const bool ok = nonFinite == 0 && belowGround == 0 && errorLines == 0 && flat;
    std::printf("  %s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
