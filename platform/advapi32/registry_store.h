// The registry of the desktop as a tree of keys and values, its REGEDIT4 text,
// and where it lives between the calls and the processes of a desktop.
#ifndef W32_ADVAPI32_REGISTRY_STORE_H
#define W32_ADVAPI32_REGISTRY_STORE_H

#include <cstdint>
#include <string>
#include <vector>

namespace w32 {

struct RegValue {
    std::string name;  // empty for the key's default value
    uint32_t type;
    std::string data;  // the bytes as stored
};

struct RegKey {
    std::string name;  // as created; found without regard to case
    std::vector<RegValue> values;
    std::vector<RegKey> subkeys;
};

// The four root keys, in the order of RegistryRootNames.
constexpr int kRegistryRoots = 4;
extern const char *const RegistryRootNames[kRegistryRoots];
struct Registry {
    RegKey roots[kRegistryRoots];
};

// The key or value of that name (without regard to case), or null.
RegKey *FindSubkey(RegKey &key, const std::string &name);
RegValue *FindValue(RegKey &key, const std::string &name);

// REGEDIT4 text: "REGEDIT4", then a [ROOT\PATH] line per key and its values
// ("NAME"= or @= for the default, "text", dword:XXXXXXXX, hex:.. or hex(N):..).
// False with the line's number and why in *error.
bool ParseRegedit(const std::string &text, Registry &registry, std::string *error);
// Every key but the empty roots, depth first, subkeys in order of their names.
std::string FormatRegedit(const Registry &registry);

// The registry as the desktop's processes share it: the state directory's copy,
// else the desktop file's starting contents (registry = FILE), else empty. A
// starting file that cannot be read or parsed ends the run.
Registry LoadRegistry();
// Writes the registry to the state directory and beside the transcript
// (registry.reg in the transcript's directory).
void SaveRegistry(const Registry &registry);

}  // namespace w32

#endif
