/*
 * Runs the installation as a fixed sequence: log the request, create the folder, attach the log
 * inside it, write the program and the optional icon, write the uninstall record, then try the
 * desktop entry. If the folder cannot be created, or the program or the uninstall record cannot be
 * written, the run ends with 2 after the reason is logged. A missing icon or desktop entry is only
 * logged. Lines logged before the folder exists stay in the log's memory and reach install.log
 * once it is attached.
 */
#include "tools/demo-product/ProductInstall.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "tools/demo-product/DesktopEntry.h"

namespace {

constexpr const char* kUninstallRoot = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr int kFailed = 2;

bool makeFolder(const std::string& folder, InstallLog& log) {
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    // The is_directory check makes success mean that a folder is really there, not just that the
    // call reported no error.
    if (failure || !std::filesystem::is_directory(folder, failure)) {
        log.line("Cannot create the folder " + folder + ": " + failure.message());
        return false;
    }
    log.line("Folder: " + folder);
    return true;
}

bool writeFile(const std::string& path, const std::string& bytes, int permissions,
               InstallLog& log) {
    if (!platform::replaceFileAtomically(path, bytes, permissions)) {
        log.line("Cannot write " + path);
        return false;
    }
    log.line("Installed " + path + " (" + std::to_string(bytes.size()) + " bytes)");
    return true;
}

bool writeUninstallRecord(const SetupRequest& request, const ProductPayload& payload,
                          const std::string& programPath, platform::RegistryStore& registry,
                          InstallLog& log) {
    // Example: the name "Demo Tool" gives <root>\{Demo Tool}_is1 for the Inno form and <root>\Demo
    // Tool for NSIS.
    const std::string key = uninstallKey(request.form, payload.name);
    if (!registry.createKey(key)) {
        log.line("Cannot create the registry key " + key);
        return false;
    }
    // InstallLocation ends in "/" while the Inno App Path value below has none. DisplayIcon points
    // at the program itself.
    const std::pair<const char*, std::string> values[] = {
        {"DisplayName", payload.name},
        {"DisplayVersion", payload.version},
        {"Publisher", payload.publisher},
        {"InstallLocation", request.folder + "/"},
        {"DisplayIcon", programPath},
    };
    // The first value that cannot be written stops the loop; values already written stay in the
    // store.
    for (const auto& [name, value] : values) {
        if (!registry.writeString(key, name, value)) {
            log.line(std::string("Cannot write the registry value ") + name);
            return false;
        }
    }
    if (request.form == SetupForm::Inno &&
        !registry.writeString(key, "Inno Setup: App Path", request.folder)) {
        log.line("Cannot write the registry value Inno Setup: App Path");
        return false;
    }
    log.line("Uninstall record: HKLM\\" + key);
    return true;
}

}  // namespace

std::string uninstallKey(SetupForm form, const std::string& name) {
    return std::string(kUninstallRoot) + "\\" +
           (form == SetupForm::Inno ? "{" + name + "}_is1" : name);
}

std::string desktopEntryId(const std::string& name) {
    std::string id;
    // Only the blank ' ' becomes '-'; other characters are lower-cased byte by byte. The unsigned
    // char cast keeps std::tolower defined for bytes above 127. Example: "Demo Tool 2" gives
    // "demo-tool-2".
    for (const char c : name)
        id += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

int installProduct(const SetupRequest& request, const ProductPayload& payload,
                   platform::RegistryStore& registry, InstallLog& log) {
    log.line("Installing " + payload.name + " " + payload.version + " (" +
             (request.form == SetupForm::Inno ? "Inno Setup" : "NSIS") + " command line" +
             (request.language.empty() ? "" : ", language " + request.language) + ")");
    for (const std::string& argument : request.ignored)
        log.line("Ignored argument: " + argument);
    if (!makeFolder(request.folder, log))
        return kFailed;
    // The log is attached here only when setup has not already attached one through /LOG=. It must
    // follow makeFolder because install.log lives in that folder; the lines logged so far are kept
    // and written on attach.
    if (!log.attached() && !log.attach(platform::joinPath(request.folder, "install.log")))
        log.line("Cannot open the install log in the folder");

    const std::string programPath = platform::joinPath(request.folder, payload.programName);
    // The icon is named after the desktop id, e.g. "demo-tool.png" for "Demo Tool".
    const std::string iconPath = platform::joinPath(request.folder, desktopEntryId(payload.name) + ".png");
    // The program gets 0755 so it can be started; the icon gets 0644.
    if (!writeFile(programPath, payload.program, 0755, log))
        return kFailed;
    // An empty icon payload or a failed icon write leaves haveIcon false, so the entry is written
    // without an icon instead of naming a file that is not there.
    const bool haveIcon = !payload.icon.empty() && writeFile(iconPath, payload.icon, 0644, log);
    if (!writeUninstallRecord(request, payload, programPath, registry, log))
        return kFailed;

    // The entry's comment is "<name> <version>" and its working folder is the installation folder.
    DesktopEntry entry{payload.name, payload.name + " " + payload.version, programPath,
                       haveIcon ? iconPath : std::string(), request.folder};
    std::string entryPath;
    std::string error;
    // A failure here is only logged; the result stays 0.
    if (writeDesktopEntry(entry, desktopEntryId(payload.name), entryPath, error))
        log.line("Desktop entry: " + entryPath);
    else
        log.line("No desktop entry: " + error);
    log.line("Installation finished");
    return 0;
}
