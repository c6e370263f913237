// libcurl's process-wide set-up, done once before the first handle is made
// (it is not safe to race with other threads making handles). The one place
// for it in the process: every library that makes libcurl handles calls this.
#pragma once

namespace weblog {

void ensureCurlGlobalInit();

}  // namespace weblog
