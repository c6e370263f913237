// The "debug" console: a GUI program has none, so its standard output is
// discarded unless the user asked for the console.
#pragma once

namespace platform {

// With `wanted`, standard output stays where it is (the terminal); otherwise
// it is sent to /dev/null.
void setUpDebugConsole(bool wanted);

}  // namespace platform
