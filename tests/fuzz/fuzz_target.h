#pragma once
// Each fuzz target defines the libFuzzer entry point. The same source links
// either with libFuzzer (scripts/fuzz, campaigns) or with replay_main.cpp,
// which runs saved inputs once, as a plain test.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
