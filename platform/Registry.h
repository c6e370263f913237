// The machine's registry store: keys holding named string values, as the
// installer's design keeps them under HKEY_LOCAL_MACHINE.
//
// Key paths are relative to HKEY_LOCAL_MACHINE with "\" between components
// ("SOFTWARE\\GuidGuid13"). Key and value names compare case-insensitively;
// the spelling of the first creation is kept. Writes are atomic: a reader sees
// the old or the new value, never a mixture.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class RegistryStore {
  public:
    virtual ~RegistryStore() = default;

    // True when the key exists (RegOpenKeyEx succeeding).
    virtual bool keyExists(const std::string& key) = 0;
    // Opens or creates the key with any missing parents. False on failure.
    virtual bool createKey(const std::string& key) = 0;

    // A REG_SZ value. Reading fails when the key or value is missing or the
    // value has another type. Writing fails when the key does not exist.
    virtual bool readString(const std::string& key, const std::string& name,
                            std::string& value) = 0;
    virtual bool writeString(const std::string& key, const std::string& name,
                             const std::string& value) = 0;

    // A REG_MULTI_SZ value: a list of non-empty strings.
    virtual bool readMultiString(const std::string& key, const std::string& name,
                                 std::vector<std::string>& values) = 0;
    virtual bool writeMultiString(const std::string& key, const std::string& name,
                                  const std::vector<std::string>& values) = 0;

    // Removes a value of any type. True when no such value is left.
    virtual bool deleteValue(const std::string& key, const std::string& name) = 0;
};

// The process's store: <machine state folder>/registry. Lives for the whole process.
RegistryStore& registryStore();

// A store rooted at `root` (a folder, created on the first write).
std::unique_ptr<RegistryStore> openFileRegistryStore(const std::string& root);

}  // namespace platform
