// The run log: easylogging++'s logger "default", written with LOG(INFO).
// Every translation unit that logs includes this header; the library's
// compile-time options are set for all of them by the copperleaf_log target.
#pragma once

#include <easylogging++.h>
