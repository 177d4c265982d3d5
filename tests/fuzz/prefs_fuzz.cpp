// The prefs store round trip: whatever bytes prefs.json holds, loading never
// crashes, and what was loaded (plus one write) comes back exactly after a
// flush and a fresh load. A key the store refuses must not appear.

#include "fuzz_check.h"
#include "fuzz_target.h"

#include "engine/core/log.h"
#include "engine/core/prefs_store.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path& workDir() {
    static const fs::path dir = [] {
        engine::Log::setStderr(false);
        fs::path d = fs::temp_directory_path() / ("vandrel-fuzz-prefs-" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = workDir() / "prefs.json";
    std::error_code ec;
    fs::remove(fs::path(file) += ".corrupt", ec);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The last few bytes also name a key and value to write, so writes of odd
    // keys (bad UTF-8, empty, long) go through the same round trip.
    const size_t keyBytes = size < 8 ? size : 8;
    const std::string key(reinterpret_cast<const char*>(data) + size - keyBytes, keyBytes);
    const int value = static_cast<int>(size * 2654435761u);

    engine::PrefsStore::Entries expected;
    {
        engine::PrefsStore store(file);
        store.SetInt(key, value);
        expected = store.entries();
        FUZZ_CHECK(store.flush(), "flush failed");
    }
    engine::PrefsStore again(file);
    FUZZ_CHECK(again.entries() == expected, "%zu keys saved, %zu read back", expected.size(),
               again.entries().size());
    FUZZ_CHECK(!fs::exists(fs::path(file) += ".tmp"), "temporary file left behind");
    return 0;
}
