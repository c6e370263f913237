/*
 * Builds a 16-character uppercase identifier for this machine. On x86 it is the hexadecimal text
 * of the EDX and EAX registers from CPUID leaf 1. Elsewhere it is the first 16 characters of
 * /etc/machine-id.
 */
#include "platform/ProcessorId.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cctype>
#include <cstdio>
#include <fstream>

namespace platform {

std::string processorSignature() {
    // The 17 bytes hold 16 characters plus the terminating NUL, and snprintf cuts longer text to
    // fit.
    char text[17] = {};
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // If leaf 1 is unavailable, __get_cpuid leaves the registers at zero, so the text becomes
    // sixteen '0' characters.
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    std::snprintf(text, sizeof text, "%08X%08X", edx, eax);
#else
    std::string id;
    // A missing or empty file leaves `id` empty, so the result is "".
    std::getline(std::ifstream("/etc/machine-id"), id);
    id = id.substr(0, 16);
    for (char& c : id)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::snprintf(text, sizeof text, "%s", id.c_str());
#endif
    return text;
}

}  // namespace platform
