#pragma once
// The same switches under the second name some scenes use.

#include "game/flow/sound_handler.h"

class Sound_Halndler : public Sound_handler {};
