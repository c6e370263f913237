// copperleaf-fetch URL OUTPUT [MD5]: the download engine alone, without a
// window. Runs the download driver and, when a digest is given, the digest
// check; the run log goes to standard output. Prints the result code, the
// bytes, the seconds and MB/s. Exits 0 only when the file is complete and,
// if a digest was given, verified.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "src/DownLoadImpl.h"
#include "src/support/CUserLog.h"
#include "src/support/Logging.h"
#include "src/support/RunLogSetup.h"

namespace {

void logToStandardOutput() {
    el::Configurations settings;
    settings.setToDefault();
    settings.set(el::Level::Global, el::ConfigurationType::Format, support::kRunLogLineFormat);
    settings.set(el::Level::Global, el::ConfigurationType::ToStandardOutput, "true");
    settings.set(el::Level::Global, el::ConfigurationType::ToFile, "false");
    el::Loggers::reconfigureLogger("default", settings);
    el::Loggers::setDefaultConfigurations(settings, true);
}

int64_t fileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: copperleaf-fetch URL OUTPUT [MD5]\n");
        return 2;
    }
    logToStandardOutput();
    std::string url = argv[1];
    std::string output = argv[2];
    auto began = std::chrono::steady_clock::now();
    // Usage events stay in a local queue: this tool reports to no one.
    CUserLog events;
    DownloadDriverHooks hooks;
    hooks.userLog = &events;
    CDownLoadImpl engine;
    int result = engine.SuperDownloadFile(url, output, argc == 4 ? argv[3] : "", hooks);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    int64_t bytes = fileSize(output);
    std::printf("result %d\nbytes %lld\nseconds %.3f\nMB/s %.1f\n", result,
                static_cast<long long>(bytes), seconds,
                seconds > 0 ? static_cast<double>(bytes) / 1048576.0 / seconds : 0.0);
    int verified = 1;
    if (result == CDownLoadImpl::kComplete && argc == 4) {
        verified = engine.checkMD5(output, argv[3], "", "");
        std::printf("md5 %s\n", verified == 1 ? "verified" : "mismatch");
    }
    std::fflush(stdout);
    return result == CDownLoadImpl::kComplete && verified == 1 ? 0 : 1;
}
