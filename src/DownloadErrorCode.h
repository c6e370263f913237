// Set-up results of the download engine.
#pragma once

#include <cstdint>

enum errorcode : int32_t {
    ecSuccess = 1,          // done; for the task-info check: the file matches
    ecLengthChanged = 2,    // the task-info file's length differs from the server's
    ecTasksMismatch = 3,    // the task-info file's ranges do not tile the file
    ecNoContentLength = 6,  // no usable length from the server; no tasks
    ecThreadsFailed = 7,    // no workers: the output file cannot be opened or created
};
