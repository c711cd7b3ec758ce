// The product's Uninstall key in the registry, which setup wrote so that the
// product shows among the installed programs: it goes with the installation that
// it names, from the machine's key or the user's, wherever setup could write it.
#include "unsetup/unsetup.h"
#include "archive/install_records.h"

#define KEY_PATH_CHARS (sizeof UNINSTALL_KEY_PARENT + PRODUCT_KEY_CHARS)

// Whether the key names this installation: another installation of the product
// elsewhere keeps its key. A key that cannot be read is told apart from one
// that is not there: it may be this installation's, and it stays, listed.
enum KeyOwner { KEY_NOT_OURS, KEY_OURS, KEY_UNREADABLE };

static int OwnerOfKey(HKEY root, LPCSTR keyPath)
{
    HKEY key;
    LONG result = RegOpenKeyExA(root, keyPath, 0, KEY_QUERY_VALUE, &key);
    if (result != ERROR_SUCCESS)
        return result == ERROR_FILE_NOT_FOUND ? KEY_NOT_OURS : KEY_UNREADABLE;
    char location[PATH_CHARS];
    DWORD size = sizeof location;
    DWORD type = 0;
    result = RegQueryValueExA(key, "InstallLocation", NULL, &type, (LPBYTE)location, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return result == ERROR_FILE_NOT_FOUND || result == ERROR_MORE_DATA ? KEY_NOT_OURS : KEY_UNREADABLE;
    return type == REG_SZ && size > 0 && location[size - 1] == 0 && SameDirectory(location, uninstall.appDir)
               ? KEY_OURS
               : KEY_NOT_OURS;
}

void RemoveUninstallKey(void)
{
    if (!uninstall.productKey[0] || uninstall.unfinished || uninstall.leftBehind)
        return;
    char keyPath[KEY_PATH_CHARS];
    wsprintfA(keyPath, "%s\\%s", UNINSTALL_KEY_PARENT, uninstall.productKey);
    static const HKEY roots[] = { HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER };
    static const char *const rootNames[] = { "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER" };
    for (int i = 0; i < 2; i++) {
        int owner = OwnerOfKey(roots[i], keyPath);
        if (owner == KEY_NOT_OURS || (owner == KEY_OURS && RegDeleteKeyA(roots[i], keyPath) == ERROR_SUCCESS))
            continue;
        char kept[PATH_CHARS];
        wsprintfA(kept, "%s\\%s", rootNames[i], keyPath);
        // A later run can still take it: the log and the uninstaller stay for it.
        Keep(kept, KEPT_NOT_REMOVED);
        uninstall.unfinished = TRUE;
    }
}
