/*
 * Builds and writes a desktop entry for a program. Two helpers escape strings into key values, and
 * desktopEntryText assembles the group, leaving out the optional keys that are empty.
 * desktopEntryFolder picks the applications folder from XDG_DATA_HOME or HOME. writeDesktopEntry
 * creates that folder and replaces id.desktop in one atomic write.
 */
#include "tools/demo-product/DesktopEntry.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace {

// A value of a string key: backslashes and line breaks escaped.
std::string escapedValue(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// One argument of the Exec key: in double quotes, with the characters that
// keep a meaning inside them escaped, and "%" doubled (field codes).
std::string quotedExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        // These four characters keep a meaning inside double quotes, so each one gets a backslash
        // in front.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        // "%" is doubled so it is not read as a field code: "50%" becomes "50%%".
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

std::string desktopEntryText(const DesktopEntry& entry) {
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + escapedValue(entry.name) + "\n";
    if (!entry.comment.empty())
        text += "Comment=" + escapedValue(entry.comment) + "\n";
    text += "Exec=" + escapedValue(quotedExecArgument(entry.program)) + "\n";
    if (!entry.folder.empty())
        text += "Path=" + escapedValue(entry.folder) + "\n";
    if (!entry.icon.empty())
        text += "Icon=" + escapedValue(entry.icon) + "\n";
    text += "Terminal=false\nCategories=Utility;\n";
    return text;
}

bool desktopEntryFolder(std::string& folder) {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME is used. A relative or empty value falls back to
    // HOME/.local/share/applications.
    if (dataHome && *dataHome == '/') {
        folder = platform::joinPath(dataHome, "applications");
        return true;
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return false;
    folder = platform::joinPath(platform::joinPath(home, ".local/share"), "applications");
    return true;
}

bool writeDesktopEntry(const DesktopEntry& entry, const std::string& id, std::string& path,
                       std::string& error) {
    std::string folder;
    if (!desktopEntryFolder(folder)) {
        error = "neither XDG_DATA_HOME nor HOME is set";
        return false;
    }
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        error = "cannot create " + folder + ": " + failure.message();
        return false;
    }
    // path is set before the write, so on a write failure it names the file that could not be
    // written.
    path = platform::joinPath(folder, id + ".desktop");
    if (!platform::replaceFileAtomically(path, desktopEntryText(entry))) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
