// A processor signature that tells one kind of machine from another.
#pragma once

#include <string>

namespace platform {

// Sixteen upper-case hex digits: on x86 the CPUID leaf 1 EDX then EAX
// ("%08X%08X"); on processors without that instruction the first sixteen
// digits of the system's machine id (shorter, or empty, when it has none).
std::string processorSignature();

}  // namespace platform
