/*
 * Converts between WAV bytes and mono float clips. load reads a whole file into memory, names the
 * clip after the file and hands the bytes to parse, which walks the chunk list, checks the format
 * and averages the channels into one. write goes the other way, building header and samples in one
 * byte vector before it touches the disk. The small read and put helpers handle numbers byte by
 * byte, lowest byte first, so the result does not depend on the machine's byte order. Reading
 * reports failure as a null clip with a text, while write logs it and returns false.
 */
#include "engine/audio/wav_file.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace engine::wav {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Does no bounds check, so the caller must know that four bytes exist at `at`. The bytes 44 AC 00
// 00 (hex) give 0x0000AC44 = 44100.
std::uint32_t readU32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t readU16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Compares exactly four bytes, so the trailing space in "fmt " counts.
bool tagIs(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

WavLoadResult fail(const std::string& name, const char* reason) {
    return {nullptr, name + ": " + reason};
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

WavLoadResult parse(std::string name, std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || !tagIs(bytes, 0, "RIFF") || !tagIs(bytes, 8, "WAVE"))
        return fail(name, "not a RIFF/WAVE file");

    std::uint16_t channels = 0;
    std::uint16_t bits = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    std::span<const std::uint8_t> data;
    bool haveData = false;

    // The first chunk follows the 12-byte RIFF/WAVE header. A rest shorter than the 8 bytes of a
    // chunk header ends the walk without an error.
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = readU32(bytes, at + 4);
        const std::size_t body = at + 8;
        // Compared by subtraction, as body is at most bytes.size() here, while adding a huge size
        // to body could wrap around where size_t has 32 bits.
        if (size > bytes.size() - body) return fail(name, "chunk runs past the end of the file");
        if (tagIs(bytes, at, "fmt ")) {
            if (size < 16) return fail(name, "format chunk too short");
            std::uint16_t format = readU16(bytes, body);
            channels = readU16(bytes, body + 2);
            rate = readU32(bytes, body + 4);
            bits = readU16(bytes, body + 14);
            if (format == kFormatExtensible) {
                // The sub-format GUID starts with the plain format code.
                if (size < 40) return fail(name, "extensible format chunk too short");
                format = readU16(bytes, body + 24);
            }
            if (format != kFormatPcm) return fail(name, "only PCM WAV files are supported");
            haveFormat = true;
        } else if (tagIs(bytes, at, "data")) {
            data = bytes.subspan(body, size);
            haveData = true;
        }
        // A 5-byte chunk moves on by 6. If the last chunk lacks its padding byte, `at` lands one
        // past the end and the loop stops.
        at = body + size + (size & 1u);  // chunks are padded to even sizes
    }

    // Checked after the walk, so the format and data chunks may come in either order.
    if (!haveFormat) return fail(name, "no format chunk");
    if (!haveData) return fail(name, "no data chunk");
    if (bits != 16) return fail(name, "only 16-bit samples are supported");
    if (channels == 0) return fail(name, "zero channels");
    if (rate == 0 || rate > 384000) return fail(name, "sample rate out of range");

    const std::size_t frameBytes = 2u * channels;
    // Whole division drops an incomplete last frame: 10 bytes of stereo give 2 frames, not 2.5.
    const std::size_t frames = data.size() / frameBytes;
    std::vector<float> mono(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < channels; ++c) {
            const auto raw = static_cast<std::int16_t>(readU16(data, f * frameBytes + 2 * c));
            // Maps -32768 to -1.0 and 32767 to just under 1.0. The average over the channels then
            // stays in the same range.
            sum += raw / 32768.0f;
        }
        mono[f] = sum / channels;
    }
    return {AudioClip::fromSamples(std::move(name), static_cast<int>(rate), std::move(mono)), {}};
}

WavLoadResult load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(path, "cannot open file");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    std::string name = path;
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    // A dot in first place is kept, so a file called ".wav" does not end up with an empty name.
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    WavLoadResult result = parse(name, bytes);
    // parse begins its error with the clip name; that part is swapped for the full path. For
    // "a/b.wav", "b: zero channels" becomes "a/b.wav: zero channels".
    if (!result.clip) result.error = path + result.error.substr(name.size());
    return result;
}

bool write(const std::string& path, const AudioClip& clip) {
    const auto samples = clip.samples();
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36, plus the
    // samples.
    putU32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, kFormatPcm);
    putU16(out, 1);
    putU32(out, static_cast<std::uint32_t>(clip.sampleRate()));
    // Bytes per second: one channel of two bytes per sample.
    putU32(out, static_cast<std::uint32_t>(clip.sampleRate()) * 2);
    putU16(out, 2);
    putU16(out, 16);
    putTag(out, "data");
    putU32(out, dataBytes);
    for (float s : samples) {
        const auto v = static_cast<std::int16_t>(std::lround(s * 32767.0f));
        putU16(out, static_cast<std::uint16_t>(v));
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // Closing flushes what is still buffered, so the test below also sees a write that fails this
    // late, as on a full disk.
    file.close();
    if (!file) {
        Log::error("Could not write sound file {0}", path);
        return false;
    }
    return true;
}

}  // namespace engine::wav
