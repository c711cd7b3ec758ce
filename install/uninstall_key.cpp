// The product's Uninstall key, by which Add/Remove Programs and the tools that
// deploy software find the installed product and remove it: written when the
// setup file carries the uninstaller and the Windows version has the list (95 and
// later, NT 4.0 and later). Its name, version and publisher come from the record
// behind the installed uninstaller. The machine's key is tried first, the user's
// where that may not be written. The INI files and the uninstall log stay as
// they are; the key is an addition.
#include "install/install.h"
#include "archive/archive.h"
#include "archive/entry_record_file.h"
#include "archive/install_records.h"
#include "archive/setup_context.h"
#include "driver/run_mode.h"

#define KEY_PATH_CHARS (sizeof UNINSTALL_KEY_PARENT + PRODUCT_KEY_CHARS)
// The uninstaller's path and the log's, each quoted, and " /S".
#define UNINSTALL_COMMAND_CHARS (2 * PATH_CHARS + 16)

struct ProductIdentity {
    char key[PRODUCT_KEY_CHARS];
    char version[PRODUCT_VERSION_CHARS];
    char publisher[PUBLISHER_CHARS];
};

// The installed uninstaller of the chosen package, into path; FALSE when the
// setup file carries none.
static BOOL InstalledUninstaller(char *path)
{
    for (LONG i = 0; i < ctx.itemCount; i++) {
        const InstallItem *item = &ctx.items[i];
        if (item->destination == DEST_APP && lstrcmpiA(item->fileName, UNINSTALLER_FILE_NAME) == 0 &&
            IsItemInChosenPackage(i))
            return JoinPath(path, ctx.appDir, UNINSTALLER_FILE_NAME);
    }
    return FALSE;
}

static BOOL ReadIdentity(LPCSTR uninstaller, ProductIdentity *identity)
{
    static char text[ENTRY_RECORD_HEAD_TEXT + 1];
    return ReadEntryRecordText(uninstaller, text, sizeof text) &&
           EntryRecordField(text, "KEY", identity->key, PRODUCT_KEY_CHARS) && identity->key[0] &&
           EntryRecordField(text, "VERSION", identity->version, PRODUCT_VERSION_CHARS) &&
           EntryRecordField(text, "PUBLISHER", identity->publisher, PUBLISHER_CHARS);
}

static BOOL SetText(HKEY key, LPCSTR name, LPCSTR text)
{
    return RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)text, (DWORD)lstrlenA(text) + 1) == ERROR_SUCCESS;
}

static BOOL SetNumber(HKEY key, LPCSTR name, DWORD number)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE *)&number, sizeof number) == ERROR_SUCCESS;
}

static BOOL WriteValues(HKEY key, LPCSTR uninstaller, const ProductIdentity *identity)
{
    char logPath[PATH_CHARS];
    char command[UNINSTALL_COMMAND_CHARS];
    char quiet[UNINSTALL_COMMAND_CHARS];
    if (!JoinPath(logPath, ctx.appDir, UNINSTALL_LOG_NAME))
        return FALSE;
    wsprintfA(command, "\"%s\" \"%s\"", uninstaller, logPath);
    wsprintfA(quiet, "\"%s\" /S \"%s\"", uninstaller, logPath);
    return SetText(key, "DisplayName", ctx.productName) && SetText(key, "DisplayVersion", identity->version) &&
           SetText(key, "Publisher", identity->publisher) && SetText(key, "InstallLocation", ctx.appDir) &&
           SetText(key, "UninstallString", command) && SetText(key, "QuietUninstallString", quiet) &&
           SetNumber(key, "EstimatedSize", (DWORD)(ctx.totalInstallKB < 0 ? 0 : ctx.totalInstallKB)) &&
           SetNumber(key, "NoModify", 1) && SetNumber(key, "NoRepair", 1);
}

// One root: the key made (or opened, for an earlier install of the product) and
// its values written. A key that this run made and could not fill goes again.
static LONG WriteKey(HKEY root, LPCSTR keyPath, LPCSTR uninstaller, const ProductIdentity *identity)
{
    HKEY key;
    DWORD disposition = 0;
    LONG result = RegCreateKeyExA(root, keyPath, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_WRITE, NULL, &key, &disposition);
    if (result != ERROR_SUCCESS)
        return result;
    BOOL written = WriteValues(key, uninstaller, identity);
    RegCloseKey(key);
    if (written)
        return ERROR_SUCCESS;
    if (disposition == REG_CREATED_NEW_KEY)
        RegDeleteKeyA(root, keyPath);
    return ERROR_WRITE_FAULT;
}

void RegisterUninstall(void)
{
    char uninstaller[PATH_CHARS];
    ProductIdentity identity;
    if (ctx.windowsClass < WINDOWS_95_98 || !InstalledUninstaller(uninstaller))
        return;
    if (!ReadIdentity(uninstaller, &identity)) {
        LogStep("registry: %s carries no record of the product's key; it is not registered", uninstaller);
        return;
    }
    char keyPath[KEY_PATH_CHARS];
    wsprintfA(keyPath, "%s\\%s", UNINSTALL_KEY_PARENT, identity.key);
    LONG result = WriteKey(HKEY_LOCAL_MACHINE, keyPath, uninstaller, &identity);
    if (result == ERROR_SUCCESS) {
        LogStep("registry: HKEY_LOCAL_MACHINE\\%s written", keyPath);
        return;
    }
    LogStep("registry: HKEY_LOCAL_MACHINE\\%s cannot be written (error %d)", keyPath, (int)result);
    result = WriteKey(HKEY_CURRENT_USER, keyPath, uninstaller, &identity);
    if (result == ERROR_SUCCESS)
        LogStep("registry: HKEY_CURRENT_USER\\%s written", keyPath);
    else
        LogStep("registry: HKEY_CURRENT_USER\\%s cannot be written (error %d)", keyPath, (int)result);
}
