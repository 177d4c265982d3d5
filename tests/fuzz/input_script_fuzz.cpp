// The input-script parser: any bytes either load as a script or give a
// reason, and a loaded script plays through a small world without faults.

#include "fuzz_check.h"
#include "fuzz_target.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::setStderr(false), true);
    (void)quiet;
    std::string error;
    auto script = engine::InputScript::parse(
        std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", error);
    if (!script) {
        FUZZ_CHECK(!error.empty(), "refused without a reason");
        return 0;
    }
    FUZZ_CHECK(error.empty(), "loaded with an error: %s", error.c_str());
    engine::World world;
    engine::Input::of(world).setScript(std::move(script));
    // Long enough for events a few frames apart and short times.
    for (int frame = 0; frame < 8; ++frame) world.frame(1.0f / 30.0f);
    return 0;
}
