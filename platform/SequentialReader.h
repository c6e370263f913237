// Reading one file front to back, in the caller's chunks, with the kernel told
// the access is sequential (so it reads ahead and drops pages behind).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/UniqueFd.h"

namespace platform {

class SequentialReader {
  public:
    // Opens `path` for reading. Returns 0, or the system error (errno, e.g.
    // ENOENT) with nothing open.
    int open(const std::string& path);

    // Reads up to `size` bytes into `buffer`: the count read, 0 at the end of
    // the file, or -1 with `error` set to the system error. Interrupted reads
    // are repeated.
    int64_t read(unsigned char* buffer, size_t size, int& error);

  private:
    UniqueFd file_;
};

}  // namespace platform
