// libFuzzer's start-up hook, linked into every target that does not run the
// window kit (those link KitFuzzInitialize.cpp): the run log is turned off.
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::silenceRunLog();
    return 0;
}
