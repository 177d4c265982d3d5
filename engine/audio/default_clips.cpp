/*
 * Names the generated clips and builds them from the synth recipes. The table and the recipe list
 * are separate and meet only through the names, so a clip added to one has to be added to the
 * other.
 */
#include "engine/audio/default_clips.h"

#include <array>

#include "engine/audio/audio_clip.h"
#include "engine/audio/sound_synth.h"

namespace engine {

namespace {

constexpr std::array<DefaultClipInfo, 21> kClips = {{
    {"engine", true},        {"tyre_roll", true}, {"skid", true},        {"impact_light", false},
    {"impact_heavy", false}, {"scrape", true},    {"wind", true},        {"turbo", true},
    {"blowoff", false},      {"nitrous", true},   {"backfire_1", false}, {"backfire_2", false},
    {"backfire_3", false},   {"coins", false},    {"applause", false},   {"music", true},
    {"ambience", true},      {"dirt_roll", true}, {"dirt_slide", true},  {"snow_roll", true},
    {"ice_slide", true},
}};

}  // namespace

std::span<const DefaultClipInfo> defaultClipInfos() {
    return kClips;
}

// Seed 1 gives the first generator 1000004 and the second 1000005; the unsigned arithmetic wraps
// for large seeds.
ClipMap makeDefaultClips(std::uint32_t seed, ClipMaking making) {
    // Each generator gets its own seed so adding one does not change the rest.
    const auto s = [seed](std::uint32_t k) { return seed * 1000003u + k; };
    // The three backfires share one seed and differ by their first argument.
    const synth::Recipe recipes[] = {
        synth::engineNote(s(1)),     synth::tyreRoll(s(2)),      synth::tyreSkid(s(3)),
        synth::impact(false, s(4)),  synth::impact(true, s(5)),  synth::scrape(s(6)),
        synth::wind(s(7)),           synth::turboWhistle(s(8)),  synth::turboBlowOff(s(9)),
        synth::nitrous(s(10)),       synth::backfire(1, s(11)),  synth::backfire(2, s(11)),
        synth::backfire(3, s(11)),   synth::coins(s(12)),        synth::applause(s(13)),
        synth::musicLoop(s(14)),     synth::ambience(s(15)),     synth::tyreDirtRoll(s(16)),
        synth::tyreDirtSlide(s(17)), synth::tyreSnowRoll(s(18)), synth::tyreIceSlide(s(19)),
    };
    ClipMap map;
    // emplace keeps the first clip of a name and drops a later one, so recipe names have to be
    // distinct.
    for (const auto& recipe : recipes)
        map.emplace(recipe.name, making == ClipMaking::Now ? recipe.now() : recipe.deferred());
    return map;
}

}  // namespace engine
