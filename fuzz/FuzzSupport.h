// Helpers shared by the fuzz targets: a quiet run log (turned off at start-up
// by FuzzInitialize.cpp) and a check that ends the run with a message
// libFuzzer reports as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "src/support/Logging.h"

namespace fuzzing {

// Turns every logger off: the parsers log each refusal, and millions of log
// lines would cost more than the parsing.
inline void silenceRunLog() {
    el::Loggers::reconfigureAllLoggers(el::ConfigurationType::Enabled, "false");
}

}  // namespace fuzzing

// A property every input must keep; a broken one aborts with its text.
#define FUZZ_CHECK(condition)                                                               \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)
