#include "engine/audio/quiet_sound_libraries.h"

#include <dlfcn.h>

#include <cstdlib>

namespace engine {
namespace {

// ALSA's error handler type: file, line, function, error, printf format.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quietSoundLibraries() {
    // OpenAL Soft reads its log level when it first starts up.
    setenv("ALSOFT_LOGLEVEL", "0", /*overwrite=*/0);
    // OpenAL opens ALSA itself, by the same name, so it finds this copy with
    // the handler set. The library stays loaded for the handler's sake.
    static void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&ignoreAlsaError);
}

}  // namespace engine
