/*
 * Sends standard output to /dev/null unless debug output is wanted.
 */
#include "platform/DebugConsole.h"

#include <cstdio>

namespace platform {

void setUpDebugConsole(bool wanted) {
    if (!wanted)
        std::freopen("/dev/null", "w", stdout);
}

}  // namespace platform
