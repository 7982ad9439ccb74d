// The check of a fuzz target's property.
//
// A property that fails is a finding like a crash: the text says which one
// and where, and abort() makes libFuzzer keep the input (and the replay
// test fail on it).
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

[[noreturn]] inline void PropertyFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz property failed: %s (%s:%d)\n", what, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzzsupport

#define FUZZ_CHECK(cond)                                              \
    do {                                                              \
        if (!(cond))                                                  \
            ::fuzzsupport::PropertyFailed(#cond, __FILE__, __LINE__); \
    } while (0)
