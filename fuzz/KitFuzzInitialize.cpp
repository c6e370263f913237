// libFuzzer's start-up hook for the targets that run the window kit: the run
// log and the kit's own log are both turned off.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "uikit/KitLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::silenceRunLog();
    uikit::setLogSink([](uikit::LogLevel, const std::string&) {});
    return 0;
}
