#pragma once
// A failed property in a fuzz target: print it and abort, so libFuzzer keeps
// the input and the replay test fails.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond, ...)                                       \
    do {                                                            \
        if (!(cond)) {                                              \
            std::fprintf(stderr, "fuzz check failed: %s: ", #cond); \
            std::fprintf(stderr, __VA_ARGS__);                      \
            std::fprintf(stderr, "\n");                             \
            std::abort();                                           \
        }                                                           \
    } while (0)
