// libcurl's process-wide set-up, done once before the first handle is made
// (it is not safe to race with other threads making handles).
#pragma once

namespace weblog {

void ensureCurlGlobalInit();

}  // namespace weblog
