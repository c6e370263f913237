// The desktop entry (menu item) of the installed product, for the user who
// installs it: <data home>/applications/<id>.desktop, where the data home is
// $XDG_DATA_HOME, else ~/.local/share.
#pragma once

#include <string>

struct DesktopEntry {
    std::string name;     // shown in menus
    std::string comment;
    std::string program;  // absolute path of the program
    std::string icon;     // absolute path of the icon; may be empty
    std::string folder;   // working folder
};

// The file's text. The program path is quoted for the Exec key (so blanks,
// quotes, "$", "`", "\" and "%" in it reach the program unchanged).
std::string desktopEntryText(const DesktopEntry& entry);

// The folder desktop entries go into; false when neither $XDG_DATA_HOME nor $HOME is set.
bool desktopEntryFolder(std::string& folder);

// Writes the entry as <folder>/<id>.desktop (atomically, creating the folder).
// Returns false with `error` on failure; `path` gets the file's path.
bool writeDesktopEntry(const DesktopEntry& entry, const std::string& id, std::string& path,
                       std::string& error);
