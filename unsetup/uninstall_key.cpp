// The product's Uninstall key in the registry, which setup wrote so that the
// product shows among the installed programs: it goes with the installation that
// it names, from the machine's key or the user's, wherever setup could write it.
#include "unsetup/unsetup.h"
#include "archive/install_records.h"

#define KEY_PATH_CHARS (sizeof UNINSTALL_KEY_PARENT + PRODUCT_KEY_CHARS)

// Whether the key names this installation: another installation of the product
// elsewhere keeps its key.
static BOOL NamesThisInstallation(HKEY root, LPCSTR keyPath)
{
    HKEY key;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return FALSE;
    char location[PATH_CHARS];
    DWORD size = sizeof location;
    DWORD type = 0;
    LONG result = RegQueryValueExA(key, "InstallLocation", NULL, &type, (LPBYTE)location, &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ && size > 0 && location[size - 1] == 0 &&
           SameDirectory(location, uninstall.appDir);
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
        if (!NamesThisInstallation(roots[i], keyPath) || RegDeleteKeyA(roots[i], keyPath) == ERROR_SUCCESS)
            continue;
        char kept[PATH_CHARS];
        wsprintfA(kept, "%s\\%s", rootNames[i], keyPath);
        Keep(kept, KEPT_NOT_REMOVED);
        uninstall.leftBehind = TRUE;
    }
}
