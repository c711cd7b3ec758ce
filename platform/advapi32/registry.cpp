// The registry functions on the desktop's registry. Handles name a key by its
// path, with the rights they were opened with; a key deleted meanwhile answers
// ERROR_KEY_DELETED. Every call reads the registry that the desktop's processes
// share and writes it back when it changed. On Windows NT a user who is no
// administrator may read the machine's keys but not change them; the 95 family
// has no such rights. A "registry CALL" fault makes that call fail.
#include <windows.h>

#include "advapi32/registry_store.h"
#include "desktop/desktop.h"
#include "kernel/files.h"

#include <cstring>
#include <map>
#include <sstream>

namespace {

// What a handle stands for: the root's index, the names of the levels below it, and the rights
// asked for at opening. It keeps names, not a pointer into the tree, because each call loads its
// own copy of the registry and a pointer would outlive it. The path is walked anew on each use,
// which is how a deletion made by another process is noticed.
struct OpenKey {
    int root;
    std::vector<std::string> path;
    REGSAM access;
};

std::map<uintptr_t, OpenKey> &Handles() {
    static std::map<uintptr_t, OpenKey> handles;
    return handles;
}

uintptr_t &NextHandle() {
    static uintptr_t next = 0x3000;
    return next;
}

// Starts the numbering again too, so a run after a reset gets the same handle values as the first.
void ForgetHandles() {
    Handles().clear();
    NextHandle() = 0x3000;
}

// Exists for its initializer: the comma expression registers the reset during static
// initialization and then yields true.
const bool registered = (w32::RegisterReset(ForgetHandles), true);

// Asking for one of these makes a request a change. KEY_WRITE contains the first two and so
// counts; KEY_READ contains none.
const REGSAM kChangeRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE;
// Must stay the position of HKEY_LOCAL_MACHINE in RootHandle's table, since MayChange compares
// root indexes with it.
const int kMachineRoot = 2;

// The table's order gives OpenKey::root its meaning; the loaded registry's roots and
// RegistryRootNames are indexed by the same number.
HKEY RootHandle(int root) {
    static const HKEY roots[w32::kRegistryRoots] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
                                                    HKEY_USERS};
    return roots[root];
}

// The open key of a handle (a root's with every right); false for no handle.
bool Resolve(HKEY handle, OpenKey &key) {
    for (int root = 0; root < w32::kRegistryRoots; root++)
        if (handle == RootHandle(root)) {
            // The empty path makes Walk stop at the root itself.
            key = OpenKey{root, {}, KEY_ALL_ACCESS};
            return true;
        }
    auto found = Handles().find((uintptr_t)handle);
    if (found == Handles().end()) return false;
    key = found->second;
    return true;
}

// The result points into the registry passed in, so it is good only while that copy lives and the
// lists along the path are not changed. Null means that some level is missing.
w32::RegKey *Walk(w32::Registry &registry, const OpenKey &key) {
    w32::RegKey *at = &registry.roots[key.root];
    for (const std::string &part : key.path)
        if (!(at = w32::FindSubkey(*at, part))) return nullptr;
    return at;
}

// The levels of a subkey's path; false for one that begins with a backslash.
bool SplitSubkey(LPCSTR subKey, std::vector<std::string> &parts) {
    // No subkey means the handle's own key: parts stays empty and the call goes on.
    if (!subKey) return true;
    if (subKey[0] == '\\') return false;
    std::stringstream in(subKey);
    // Empty levels are dropped, so "Software\\Zed\" with a doubled and a trailing backslash still
    // gives Software and Zed.
    for (std::string part; std::getline(in, part, '\\');)
        if (!part.empty()) parts.push_back(part);
    return true;
}

// GetVersion sets its top bit on the 95 family and leaves it clear on Windows NT.
bool IsNtFamily() { return (GetVersion() & 0x80000000u) == 0; }

// Refuses in one case only: a changing right, on the NT family, below the machine's root, for a
// user who is no administrator.
bool MayChange(const OpenKey &key, REGSAM rights) {
    if ((rights & kChangeRights) == 0 || !IsNtFamily()) return true;
    return key.root != kMachineRoot || w32::TheDesktop().administrator;
}

std::string PathText(const OpenKey &key, const std::vector<std::string> &more = {}) {
    std::string text = w32::RegistryRootNames[key.root];
    for (const std::string &part : key.path) text += "\\" + part;
    for (const std::string &part : more) text += "\\" + part;
    return text;
}

// Records the outcome and hands the result back, so that a caller can record and return in one
// statement. A null value name is recorded as empty text.
LONG Answer(const char *call, const std::string &key, LPCSTR value, LONG result) {
    w32::Record("registry", {w32::Field("call", call), w32::Field("key", key), w32::Field("value", value ? value : ""),
                             w32::Field("result", (long long)result)});
    return result;
}

// Values rise by 4 (0x3000, 0x3004, ...) and are not reused before a reset, so a closed handle
// cannot come to name a key opened later.
HKEY NewHandle(const OpenKey &key) {
    uintptr_t handle = NextHandle();
    NextHandle() += 4;
    Handles()[handle] = key;
    return (HKEY)handle;
}

// The key that a value call names: it must be open with the right, and still be
// there, and no fault strikes the call. Anything but ERROR_SUCCESS is answered here.
LONG ValueKey(const char *call, HKEY handle, REGSAM right, LPCSTR valueName, w32::Registry &registry,
              std::string &name, w32::RegKey *&key) {
    OpenKey open;
    if (!Resolve(handle, open)) return Answer(call, "", valueName, ERROR_INVALID_HANDLE);
    name = PathText(open);
    // Tests the rights given at opening: a key opened with KEY_READ is refused here when a value
    // is to be set.
    if ((open.access & right) == 0) return Answer(call, name, valueName, ERROR_ACCESS_DENIED);
    // The key found lies in the caller's registry copy; a caller that changes it must save that
    // same copy.
    if (!(key = Walk(registry, open))) return Answer(call, name, valueName, ERROR_KEY_DELETED);
    // Asked last, so a planned fault strikes only a call that would otherwise have got through.
    if (DWORD fault = w32::FaultError("registry", call)) return Answer(call, name, valueName, fault);
    return ERROR_SUCCESS;
}

// The key that a key call starts from, and the name the call is recorded under.
// Anything but ERROR_SUCCESS (a handle that names no key, a fault) is answered here.
LONG ParentKey(const char *call, HKEY handle, LPCSTR subKey, OpenKey &parent, std::string &name) {
    if (!Resolve(handle, parent)) return Answer(call, "", nullptr, ERROR_INVALID_HANDLE);
    // Uses the subkey's text as passed, so a path that SplitSubkey later refuses is still
    // recorded.
    name = PathText(parent) + (subKey ? std::string("\\") + subKey : "");
    if (DWORD fault = w32::FaultError("registry", call)) return Answer(call, name, nullptr, fault);
    return ERROR_SUCCESS;
}

}  // namespace

LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired, LPSECURITY_ATTRIBUTES,
                            PHKEY phkResult, LPDWORD lpdwDisposition) {
    OpenKey parent;
    std::vector<std::string> parts;
    std::string name;
    if (LONG result = ParentKey("RegCreateKeyExA", hKey, lpSubKey, parent, name)) return result;
    if (!phkResult || !SplitSubkey(lpSubKey, parts)) return Answer("RegCreateKeyExA", name, nullptr, ERROR_BAD_PATHNAME);
    // Levels are added to this private copy; a refusal further down returns before the save and
    // leaves the shared registry as it was.
    w32::Registry registry = w32::LoadRegistry();
    w32::RegKey *at = Walk(registry, parent);
    if (!at) return Answer("RegCreateKeyExA", name, nullptr, ERROR_KEY_DELETED);
    bool created = false;
    for (const std::string &part : parts) {
        w32::RegKey *next = w32::FindSubkey(*at, part);
        if (!next) {
            // The right to create matters only once a level is missing; a path that exists in full
            // passes without it.
            if ((parent.access & KEY_CREATE_SUB_KEY) == 0 || !MayChange(parent, KEY_CREATE_SUB_KEY))
                return Answer("RegCreateKeyExA", name, nullptr, ERROR_ACCESS_DENIED);
            at->subkeys.push_back(w32::RegKey{part, {}, {}});
            // Taken after the push, which may move the list's elements. The key that at points to
            // lies in the list one level up and does not move.
            next = &at->subkeys.back();
            created = true;
        }
        at = next;
    }
    // The new handle carries the rights asked for, not those of the parent handle.
    OpenKey key{parent.root, parent.path, samDesired};
    key.path.insert(key.path.end(), parts.begin(), parts.end());
    // Catches the key that exists already: asking for KEY_WRITE on it under the machine's root
    // fails here for an ordinary NT user, which sends RegisterUninstall on to the user's root.
    if (!MayChange(key, samDesired)) return Answer("RegCreateKeyExA", name, nullptr, ERROR_ACCESS_DENIED);
    if (created) w32::SaveRegistry(registry);
    *phkResult = NewHandle(key);
    // Below a missing level everything is missing, so created means that the last key itself is
    // new. WriteKey relies on this to delete only a key that it made.
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return Answer("RegCreateKeyExA", name, nullptr, ERROR_SUCCESS);
}

LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    OpenKey parent;
    std::vector<std::string> parts;
    std::string name;
    if (LONG result = ParentKey("RegOpenKeyExA", hKey, lpSubKey, parent, name)) return result;
    if (!phkResult || !SplitSubkey(lpSubKey, parts)) return Answer("RegOpenKeyExA", name, nullptr, ERROR_BAD_PATHNAME);
    OpenKey key{parent.root, parent.path, samDesired};
    key.path.insert(key.path.end(), parts.begin(), parts.end());
    w32::Registry registry = w32::LoadRegistry();
    // Existence is tested before rights, so a missing machine key answers "not found" even to a
    // user who could not have changed it.
    if (!Walk(registry, key)) return Answer("RegOpenKeyExA", name, nullptr, ERROR_FILE_NOT_FOUND);
    if (!MayChange(key, samDesired)) return Answer("RegOpenKeyExA", name, nullptr, ERROR_ACCESS_DENIED);
    *phkResult = NewHandle(key);
    return Answer("RegOpenKeyExA", name, nullptr, ERROR_SUCCESS);
}

LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, CONST BYTE *lpData, DWORD cbData) {
    // Loaded ahead of ValueKey, which returns a pointer into this copy.
    w32::Registry registry = w32::LoadRegistry();
    std::string name;
    w32::RegKey *key = nullptr;
    if (LONG result = ValueKey("RegSetValueExA", hKey, KEY_SET_VALUE, lpValueName, registry, name, key)) return result;
    if (!lpData && cbData > 0) return Answer("RegSetValueExA", name, lpValueName, ERROR_INVALID_PARAMETER);
    // The bytes are kept exactly as counted, a text's ending zero included: SetText passes "1.0"
    // as 4 bytes. A null name becomes the empty name.
    w32::RegValue value{lpValueName ? lpValueName : "", dwType, std::string((const char *)lpData, lpData ? cbData : 0)};
    // An existing value keeps its place and its stored name; only type and data are replaced.
    if (w32::RegValue *existing = w32::FindValue(*key, value.name)) {
        existing->type = value.type;
        existing->data = value.data;
    } else {
        key->values.push_back(value);
    }
    w32::SaveRegistry(registry);
    return Answer("RegSetValueExA", name, lpValueName, ERROR_SUCCESS);
}

LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    w32::Registry registry = w32::LoadRegistry();
    std::string name;
    w32::RegKey *key = nullptr;
    if (LONG result = ValueKey("RegQueryValueExA", hKey, KEY_QUERY_VALUE, lpValueName, registry, name, key)) return result;
    // Without a size there is no telling how much the buffer holds.
    if (lpData && !lpcbData) return Answer("RegQueryValueExA", name, lpValueName, ERROR_INVALID_PARAMETER);
    w32::RegValue *value = w32::FindValue(*key, lpValueName ? lpValueName : "");
    if (!value) return Answer("RegQueryValueExA", name, lpValueName, ERROR_FILE_NOT_FOUND);
    // Set before the size is looked at, so the type also comes back with ERROR_MORE_DATA.
    if (lpType) *lpType = value->type;
    DWORD size = (DWORD)value->data.size();
    if (!lpcbData) return Answer("RegQueryValueExA", name, lpValueName, ERROR_SUCCESS);
    // Nothing is copied in part: for 4 stored bytes and room for 3, the buffer stays untouched and
    // the size becomes 4.
    if (lpData && *lpcbData < size) {
        *lpcbData = size;
        return Answer("RegQueryValueExA", name, lpValueName, ERROR_MORE_DATA);
    }
    // With no buffer the call is a size query and succeeds with the size alone.
    if (lpData) memcpy(lpData, value->data.data(), size);
    *lpcbData = size;
    return Answer("RegQueryValueExA", name, lpValueName, ERROR_SUCCESS);
}

LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    w32::Registry registry = w32::LoadRegistry();
    std::string name;
    w32::RegKey *key = nullptr;
    if (LONG result = ValueKey("RegDeleteValueA", hKey, KEY_SET_VALUE, lpValueName, registry, name, key)) return result;
    std::string wanted = lpValueName ? lpValueName : "";
    for (auto v = key->values.begin(); v != key->values.end(); ++v)
        if (w32::SameTextNoCase(v->name, wanted)) {
            // The erase invalidates the iterator, so the loop is left at once.
            key->values.erase(v);
            w32::SaveRegistry(registry);
            return Answer("RegDeleteValueA", name, lpValueName, ERROR_SUCCESS);
        }
    return Answer("RegDeleteValueA", name, lpValueName, ERROR_FILE_NOT_FOUND);
}

// The platform's 95 family deletes the key with everything below it; Windows NT
// deletes only a key without subkeys.
LONG WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    OpenKey parent;
    std::vector<std::string> parts;
    std::string name;
    if (LONG result = ParentKey("RegDeleteKeyA", hKey, lpSubKey, parent, name)) return result;
    // A subkey must be named: the handle's own key cannot be deleted through itself.
    if (!SplitSubkey(lpSubKey, parts) || parts.empty())
        return Answer("RegDeleteKeyA", name, nullptr, ERROR_BAD_PATHNAME);
    OpenKey key{parent.root, parent.path, DELETE};
    // Stops one level short, at the key whose list holds the doomed one: for "Software\Zed" the
    // walk ends at Software and Zed is looked up there.
    key.path.insert(key.path.end(), parts.begin(), parts.end() - 1);
    w32::Registry registry = w32::LoadRegistry();
    w32::RegKey *above = Walk(registry, key);
    w32::RegKey *doomed = above ? w32::FindSubkey(*above, parts.back()) : nullptr;
    if (!doomed) return Answer("RegDeleteKeyA", name, nullptr, ERROR_FILE_NOT_FOUND);
    if (!MayChange(key, DELETE) || (IsNtFamily() && !doomed->subkeys.empty()))
        return Answer("RegDeleteKeyA", name, nullptr, ERROR_ACCESS_DENIED);
    // The pointer's distance from the list's start is its index, which erase needs as an iterator.
    // Everything below the key goes with it; handles still open on it stay in the table and fail
    // at their next Walk.
    above->subkeys.erase(above->subkeys.begin() + (doomed - above->subkeys.data()));
    w32::SaveRegistry(registry);
    return Answer("RegDeleteKeyA", name, nullptr, ERROR_SUCCESS);
}

LONG WINAPI RegCloseKey(HKEY hKey) {
    OpenKey key;
    if (!Resolve(hKey, key)) return ERROR_INVALID_HANDLE;
    // A root's handle passes Resolve but is not in the table, so closing it changes nothing and
    // succeeds. Closing another handle twice gives ERROR_INVALID_HANDLE the second time.
    Handles().erase((uintptr_t)hKey);
    return ERROR_SUCCESS;
}
