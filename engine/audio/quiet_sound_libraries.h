#pragma once
// Without a sound card OpenAL Soft and ALSA print about ten lines of their
// own errors before the game says, once, that it runs silent. These calls
// keep them quiet; a user who sets ALSOFT_LOGLEVEL still gets OpenAL's log.

namespace engine {

/// Before the first OpenAL call. Safe to call more than once.
void quietSoundLibraries();

}  // namespace engine
