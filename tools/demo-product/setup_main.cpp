// The demo product's installer: installs the product program (linked into
// this file) silently, from either product-installer command-line form.
// Exit codes: 0 installed, 1 unusable command line, 2 installation failed.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "tools/demo-product/InstallLog.h"
#include "tools/demo-product/ProductInstall.h"
#include "tools/demo-product/SetupCommandLine.h"

// Each embedded blob is bounded by a start and an end symbol; its size is the end address minus
// the start address.
extern "C" const unsigned char demo_product_program_start[];
extern "C" const unsigned char demo_product_program_end[];
extern "C" const unsigned char demo_product_icon_start[];
extern "C" const unsigned char demo_product_icon_end[];

namespace {

std::string bytes(const unsigned char* start, const unsigned char* end) {
    return std::string(reinterpret_cast<const char*>(start), static_cast<size_t>(end - start));
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0] is left out, so the parser sees only the switches.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    SetupRequest request;
    std::string error;
    InstallLog log;
    if (!parseSetupCommandLine(arguments, request, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        // Exit code 1 is kept for an unusable command line, and nothing reaches a log file in that
        // case.
        return 1;
    }
    // A /LOG= file that cannot be opened is not fatal. Lines stay in memory, and installProduct
    // later attaches install.log in the installation folder.
    if (!request.logFile.empty() && !log.attach(request.logFile))
        std::fprintf(stderr, "%s: cannot open the log %s\n", argv[0], request.logFile.c_str());
    // If no file is attached yet, this line is held in memory and written when one is.
    log.line("Setup started: " + std::string(argv[0]));

    const ProductPayload payload{PRODUCT_NAME,
                                 PRODUCT_VERSION,
                                 PRODUCT_PROCESS_NAME,
                                 PRODUCT_PUBLISHER,
                                 bytes(demo_product_program_start, demo_product_program_end),
                                 bytes(demo_product_icon_start, demo_product_icon_end)};
    const int result = installProduct(request, payload, platform::registryStore(), log);
    // installProduct logs the failing step's reason just before returning 2, so the last line
    // names the cause.
    if (result != 0)
        std::fprintf(stderr, "%s: installation failed: %s\n", argv[0], log.lastText().c_str());
    return result;
}
