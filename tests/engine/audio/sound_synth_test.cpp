#include "engine/audio/sound_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/default_clips.h"
#include "engine/audio/synth_tools.h"
#include "pitch_estimate.h"

namespace engine {
namespace {

const ClipMap& clips() {
    static const ClipMap set = makeDefaultClips(1);
    return set;
}

const std::map<std::string, float> kLengths = {
    {"engine", 1.0f},       {"tyre_roll", 2.0f}, {"skid", 2.0f},        {"impact_light", 0.35f},
    {"impact_heavy", 0.9f}, {"scrape", 2.0f},    {"wind", 4.0f},        {"turbo", 1.0f},
    {"blowoff", 0.7f},      {"nitrous", 2.0f},   {"backfire_1", 0.27f}, {"backfire_2", 0.34f},
    {"backfire_3", 0.41f},  {"coins", 0.6f},     {"applause", 3.0f},    {"music", 8.0f},
    {"ambience", 6.0f},     {"dirt_roll", 2.0f}, {"dirt_slide", 2.0f},  {"snow_roll", 2.0f},
    {"ice_slide", 2.0f},
};

TEST(DefaultClips, EveryListedClipIsMadeUnderItsName) {
    EXPECT_EQ(clips().size(), defaultClipInfos().size());
    EXPECT_EQ(kLengths.size(), defaultClipInfos().size());
    for (const DefaultClipInfo& info : defaultClipInfos()) {
        const auto it = clips().find(info.name);
        ASSERT_NE(it, clips().end()) << info.name;
        EXPECT_EQ(it->second->name(), info.name);
        EXPECT_EQ(it->second->sampleRate(), synth::kSampleRate);
        EXPECT_NEAR(it->second->lengthSeconds(), kLengths.at(info.name), 1e-4f) << info.name;
    }
}

TEST(DefaultClips, SamplesAreFiniteInRangeAndAudible) {
    for (const auto& [name, clip] : clips()) {
        float peak = 0.0f;
        bool finite = true;
        for (float s : clip->samples()) {
            finite = finite && std::isfinite(s);
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_TRUE(finite) << name;
        EXPECT_LE(peak, 1.0f) << name;
        EXPECT_GT(peak, 0.1f) << name;
    }
}

// A loop joins without a click when the step from its last sample to its
// first is no bigger than the ordinary steps inside it.
TEST(DefaultClips, LoopsJoinWithoutAClick) {
    for (const DefaultClipInfo& info : defaultClipInfos()) {
        if (!info.loop) continue;
        const auto s = clips().at(info.name)->samples();
        std::vector<float> steps;
        for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        const float typical = steps[steps.size() * 999 / 1000];
        const float seam = std::abs(s.front() - s.back());
        EXPECT_LE(seam, std::max(typical, 1e-3f)) << info.name;
    }
}

TEST(DefaultClips, OneShotsStartAndEndQuietly) {
    for (const DefaultClipInfo& info : defaultClipInfos()) {
        if (info.loop) continue;
        const auto s = clips().at(info.name)->samples();
        EXPECT_LT(std::abs(s.front()), 0.02f) << info.name;
        EXPECT_LT(std::abs(s.back()), 0.01f) << info.name;
    }
}

TEST(DefaultClips, SameSeedSameSamplesOtherSeedOtherNoise) {
    const ClipMap again = makeDefaultClips(1);
    for (const auto& [name, clip] : clips()) {
        const auto a = clip->samples();
        const auto b = again.at(name)->samples();
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << name;
    }
    const auto other = synth::tyreSkid(99).deferred();
    const auto a = clips().at("skid")->samples();
    const auto b = other->samples();
    EXPECT_FALSE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
}

TEST(DefaultClips, EngineFundamentalIsTheStatedBaseFrequency) {
    const auto engine = clips().at("engine");
    const double hz =
        audio_test::fundamentalHz(engine->samples().first(8192), engine->sampleRate(), 40.0, 400.0);
    EXPECT_NEAR(hz, synth::kEngineBaseFrequency, synth::kEngineBaseFrequency * 0.01);
}

// Level at `hz` over the whole clip (the loop is one second, so every whole
// hertz is a bin of its own), in dB below `reference`.
double levelDb(std::span<const float> x, int rate, double hz, double reference) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double a = 2.0 * 3.14159265358979 * hz * static_cast<double>(i) / rate;
        re += x[i] * std::cos(a);
        im -= x[i] * std::sin(a);
    }
    return 20.0 * std::log10(std::hypot(re, im) / reference + 1e-12);
}

// A steady periodic tone holds energy only on its harmonics and sounds like
// a buzzer. A running engine has a string of strong harmonics, and uneven
// cylinders and strokes put energy between them: at half and one and a half
// times the firing rate, and spread over the in-between bins.
TEST(DefaultClips, EngineNoteHasAnEnginesSpectrumNotATones) {
    const auto engine = clips().at("engine");
    const auto x = engine->samples();
    const int rate = engine->sampleRate();
    const double f0 = synth::kEngineBaseFrequency;
    double strongest = 0;
    for (int h = 1; h <= 12; ++h)
        strongest = std::max(strongest, std::pow(10.0, levelDb(x, rate, h * f0, 1.0) / 20));
    int loudHarmonics = 0;
    for (int h = 1; h <= 12; ++h) loudHarmonics += levelDb(x, rate, h * f0, strongest) > -30.0;
    EXPECT_GE(loudHarmonics, 6);
    EXPECT_NEAR(levelDb(x, rate, f0, strongest), 0.0, 0.01) << "the firing rate leads";
    // Half orders: the engine's rumble.
    EXPECT_GT(levelDb(x, rate, 0.5 * f0, strongest), -40.0);
    EXPECT_GT(levelDb(x, rate, 1.5 * f0, strongest), -40.0);
    // Bins between the harmonics are not empty.
    double between = 0;
    int bins = 0;
    for (double hz = 110; hz < 190; hz += 7, ++bins)
        between += std::pow(10.0, levelDb(x, rate, hz, strongest) / 10);
    EXPECT_GT(10.0 * std::log10(between / bins), -50.0);
}

TEST(SynthTools, CrossfadedLoopContinuesAcrossTheSeam) {
    // A ramp cut at 100 and faded from its own continuation: sample 0 must
    // carry on from sample 99 the way 100 would have.
    std::vector<float> ramp(120);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 200.0f;
    const auto loop = synth::loopByCrossfade(std::move(ramp), 100, 20);
    ASSERT_EQ(loop.size(), 100u);
    EXPECT_NEAR(loop[0], 100.0f / 200.0f, 0.03f);
    EXPECT_FLOAT_EQ(loop[50], 50.0f / 200.0f);
}

}  // namespace
}  // namespace engine
