/*
 * Turns installer arguments into a SetupRequest by matching each argument against known prefixes
 * and switches, then checks the result as a whole. When a switch repeats, the last value wins, and
 * the form is chosen by which folder switch appeared.
 */
#include "tools/demo-product/SetupCommandLine.h"

#include "platform/Text.h"

namespace {

// True when `argument` starts with `name` (case-insensitively); `value` gets the rest.
bool takeValue(const std::string& argument, const char* name, std::string& value) {
    const std::string prefix = name;
    // Only the argument's leading characters are compared, so "/dir=x" matches "/DIR=" and gives
    // "x". An argument shorter than the prefix never matches.
    if (argument.size() < prefix.size() ||
        !platform::equalsIgnoreCase(argument.substr(0, prefix.size()), prefix))
        return false;
    value = argument.substr(prefix.size());
    return true;
}

std::string withoutTrailingSeparators(std::string folder) {
    // "/opt/tool//" becomes "/opt/tool", while "/" is kept as the root.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

}  // namespace

bool parseSetupCommandLine(const std::vector<std::string>& arguments, SetupRequest& request,
                           std::string& error) {
    // The request is reset first, so fields from an earlier call never carry over; on failure it
    // still holds what was read.
    request = SetupRequest();
    bool innoFolder = false;
    bool nsisFolder = false;
    for (const std::string& argument : arguments) {
        std::string value;
        if (takeValue(argument, "/DIR=", value)) {
            request.folder = value;
            innoFolder = true;
        } else if (takeValue(argument, "/D=", value)) {
            request.folder = value;
            nsisFolder = true;
        } else if (takeValue(argument, "/LANG=", value)) {
            request.language = value;
        } else if (takeValue(argument, "/LOG=", value)) {
            request.logFile = value;
        } else if (platform::equalsIgnoreCase(argument, "/VERYSILENT") ||
                   platform::equalsIgnoreCase(argument, "/SILENT") ||
                   platform::equalsIgnoreCase(argument, "/S")) {
            request.silent = true;
        } else if (!platform::equalsIgnoreCase(argument, "/SP-") &&
                   !platform::equalsIgnoreCase(argument, "/NORESTART") &&
                   !platform::equalsIgnoreCase(argument, "/SUPPRESSMSGBOXES")) {
            request.ignored.push_back(argument);
        }
    }
    // Mixing both folder switches is refused before the folder itself is checked.
    if (innoFolder && nsisFolder) {
        error = "both /DIR= and /D= given";
        return false;
    }
    // Only a /D= argument selects NSIS. Without either folder switch the form stays Inno, and the
    // empty folder is refused below.
    request.form = nsisFolder ? SetupForm::Nsis : SetupForm::Inno;
    request.folder = withoutTrailingSeparators(request.folder);
    if (request.folder.empty()) {
        error = "no installation folder (/DIR= or /D=)";
        return false;
    }
    if (request.folder[0] != '/') {
        error = "the installation folder is not absolute: " + request.folder;
        return false;
    }
    return true;
}
