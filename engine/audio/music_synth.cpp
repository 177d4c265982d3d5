// The music loop and the ambience bed. Both are written into a ring the
// length of the loop, so a note or chirp that rings past the end carries on
// at the start and the loop has no seam.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/audio/sound_synth.h"
#include "engine/audio/synth_tools.h"

namespace engine::synth {

namespace {

enum class Voice { Pad, Pluck, Bass };

struct Note {
    float start;     ///< s
    float duration;  ///< s, until release begins
    int midi;
    float gain;
    Voice voice;
};

// Mixes one note into the ring by adding, so chords and overlapping notes sum. The ring must not
// be empty, as the index is taken modulo its size.
void addNote(std::vector<float>& ring, const Note& note) {
    const float hz = noteHz(note.midi);
    const float attack = note.voice == Voice::Pad ? 0.08f : 0.005f;
    const float release = note.voice == Voice::Pad ? 0.35f : 0.12f;
    const std::size_t first = samplesFor(note.start);
    // The release comes on top of the duration. The last bar's pad starts at 6 s, holds for 1.8 s
    // and releases for 0.35 s, so it ends at 8.15 s and its final 0.15 s lands at the start of the
    // 8 s loop.
    const std::size_t count = samplesFor(note.duration + release);
    for (std::size_t i = 0; i < count; ++i) {
        const float t = seconds(i);
        float env = std::min(1.0f, t / attack);
        if (note.voice == Voice::Pluck) env *= std::exp(-t / 0.25f);
        // Falls from 1 at the end of the duration to 0 one release later, so the note does not
        // stop with a click.
        if (t > note.duration) env *= std::max(0.0f, 1.0f - (t - note.duration) / release);
        const float p = kTwoPi * hz * t;
        float s = 0.0f;
        switch (note.voice) {
            case Voice::Pad:
                s = std::sin(p) + 0.3f * std::sin(2.0f * p) + 0.1f * std::sin(3.0f * p);
                break;
            case Voice::Pluck:
                // The second harmonic dies away faster than the note itself, so a pluck starts
                // bright and turns mellow.
                s = std::sin(p) + 0.5f * std::sin(2.0f * p) * std::exp(-t / 0.08f);
                break;
            case Voice::Bass:
                s = std::sin(p) + 0.35f * std::sin(2.0f * p);
                break;
        }
        ring[(first + i) % ring.size()] += note.gain * env * s;
    }
}

void addDrum(std::vector<float>& ring, float start, bool kick, Rng& rng) {
    const std::size_t first = samplesFor(start);
    const std::size_t count = samplesFor(kick ? 0.25f : 0.06f);
    Biquad hat = Biquad::highPass(7000.0f, 0.7f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = seconds(i);
        float s;
        if (kick) {
            // The pitch drops from 140 Hz towards 50 Hz, so phase is summed sample by sample.
            // Multiplying the current pitch by the elapsed time would give a different sweep.
            phase += kTwoPi * (50.0f + 90.0f * std::exp(-t / 0.03f)) / kSampleRate;
            s = 0.9f * std::sin(phase) * std::min(1.0f, t / 0.002f) * std::exp(-t / 0.08f);
        } else {
            // Only hats draw from the generator, one number per sample, so the order of the drum
            // calls decides which noise each hat gets.
            s = 0.25f * hat.process(rng.signedUnit()) * std::min(1.0f, t / 0.001f) *
                std::exp(-t / 0.015f);
        }
        ring[(first + i) % ring.size()] += s;
    }
}

// Four bars at 120 beats a minute: C, G, A minor, F.
constexpr float kBeat = 0.5f;
constexpr float kBar = 4.0f * kBeat;
constexpr float kMusicLength = 4.0f * kBar;  ///< s

std::vector<float> musicSamples(std::uint32_t seed) {
    // MIDI notes, with 60 as middle C. G and F are inverted, as B D G and A C F, so the pads move
    // only a few semitones between bars.
    constexpr std::array<std::array<int, 3>, 4> kChords = {
        {{60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65}}};
    constexpr std::array<int, 4> kRoots = {36, 43, 45, 41};
    // Arpeggio steps over the chord's notes, one per eighth note.
    constexpr std::array<int, 8> kPattern = {0, 1, 2, 1, 0, 2, 1, 2};

    Rng rng(seed);
    std::vector<float> ring(samplesFor(kMusicLength), 0.0f);
    for (int bar = 0; bar < 4; ++bar) {
        const float barStart = bar * kBar;
        for (int note : kChords[bar])
            addNote(ring, {barStart, kBar - 0.2f, note, 0.12f, Voice::Pad});
        for (int step = 0; step < 8; ++step) {
            // An octave above the pad: the first step of the first bar is 60 + 12 = 72.
            const int note = kChords[bar][kPattern[step]] + 12;
            const float accent = step % 2 == 0 ? 0.22f : 0.16f;
            // Steps are 0.25 s apart, so step 3 of the second bar starts at 2.75 s.
            addNote(ring, {barStart + step * kBeat * 0.5f, 0.15f, note, accent, Voice::Pluck});
        }
        for (int beat = 0; beat < 4; ++beat) {
            // The fourth beat goes up a fifth, from 36 to 43 in the first bar, to lead into the
            // next one.
            const int note = kRoots[bar] + (beat == 3 ? 7 : 0);
            addNote(ring, {barStart + beat * kBeat, kBeat * 0.7f, note, 0.3f, Voice::Bass});
            // Kicks fall on the first and third beats, and a hat falls halfway through every beat.
            if (beat % 2 == 0) addDrum(ring, barStart + beat * kBeat, true, rng);
            addDrum(ring, barStart + beat * kBeat + kBeat * 0.5f, false, rng);
        }
    }
    // Done once after everything is mixed, since overlapping notes add up to more than any one of
    // them.
    normalise(ring, 0.7f);
    return ring;
}

}  // namespace

Recipe musicLoop(std::uint32_t seed) {
    // The length is stated apart from the samples, so both have to come from kMusicLength.
    return {"music", samplesFor(kMusicLength), [seed] { return musicSamples(seed); }};
}

Recipe ambience(std::uint32_t seed) {
    constexpr float kLength = 6.0f;
    return {"ambience", samplesFor(kLength), [=] {
                const std::size_t n = samplesFor(kLength);
                const std::size_t fade = samplesFor(0.3f);
                Rng rng(seed);
                Biquad bed = Biquad::lowPass(400.0f, 0.7f);
                Biquad leaves = Biquad::bandPass(3500.0f, 0.9f);
                Biquad rustle = Biquad::lowPass(1.5f, 0.7f);
                // Noise has no tail to wrap as notes do, so an extra 0.3 s is made for the
                // crossfade that closes the loop.
                std::vector<float> extended(n + fade);
                for (std::size_t i = 0; i < extended.size(); ++i) {
                    const float x = rng.signedUnit();
                    // A very slow low-pass of the same noise makes the leaves swell and settle;
                    // the 0.3 floor keeps them from fading out completely.
                    const float stir = 0.3f + 6.0f * std::abs(rustle.process(x));
                    extended[i] = 0.5f * bed.process(x) + 0.06f * stir * leaves.process(x);
                }
                std::vector<float> ring = loopByCrossfade(std::move(extended), n, fade);
                // The bed gets its level before the birds are added, so their fixed 0.12 sits
                // against a known background. The second call then levels the mix.
                normalise(ring, 0.3f);

                // A few birds: short upward chirps in small groups.
                const int groups = 4;
                for (int g = 0; g < groups; ++g) {
                    float at = rng.range(0.0f, kLength);
                    const float base = rng.range(2600.0f, 3800.0f);
                    // The fraction is cut off: a draw of 0.5 gives 2 + 1 = 3 chirps.
                    const int chirps = 2 + static_cast<int>(rng.unit() * 3.0f);
                    for (int c = 0; c < chirps; ++c) {
                        const float length = rng.range(0.05f, 0.11f);
                        const std::size_t first = samplesFor(at);
                        const std::size_t count = samplesFor(length);
                        float phase = 0.0f;
                        for (std::size_t i = 0; i < count; ++i) {
                            const float u = static_cast<float>(i) / static_cast<float>(count);
                            // Pitch climbs by up to 35 percent over the chirp, from 3000 Hz to
                            // nearly 4050 Hz, and is summed as phase to keep the wave continuous.
                            phase += kTwoPi * base * (1.0f + 0.35f * u) / kSampleRate;
                            // Squared below, this half sine starts at zero and returns close to
                            // it, so a chirp has no click at either end.
                            const float env = std::sin(kPi * u);
                            ring[(first + i) % n] += 0.12f * env * env * std::sin(phase);
                        }
                        // This may run past the loop's end; the modulo above carries such chirps
                        // round to the start.
                        at += length + rng.range(0.03f, 0.08f);
                    }
                }
                normalise(ring, 0.5f);
                return ring;
            }};
}

}  // namespace engine::synth
