// Reference counts of the files installed into the Windows and System directories.
// ZLASK.INI, shared by every product of this installer, holds the counts; the
// product's own INI file marks each file this product has counted already, so
// that installing it again counts nothing twice.
#include "install/install.h"
#include "archive/setup_context.h"
#include "driver/window_routines.h"
#include "archive/install_records.h"
#include "driver/run_mode.h"

#define VALUE_CHARS 256

static int AskToContinueUntracked(void)
{
    if (AskUser(ctx.mainWindow,
                "Unable to track some system files\nUninstall will not be able to remove all files\n"
                "Continue anyway?",
                "Setup Problem", MB_ICONQUESTION | MB_YESNO, IDNO) == IDYES)
        return 1;
    ShowUserCanceled();
    AbortSetup();
    return 0;
}

int CountSharedFile(LONG index)
{
    const InstallItem *item = &ctx.items[index];
    if (item->destination != DEST_WINDOWS && item->destination != DEST_SYSTEM)
        return 1;
    if (ctx.iniFileName[0] == 0)
        return 1;
    const char *section = CountSection(item->destination);
    char key[FILE_NAME_CHARS];
    char value[VALUE_CHARS];
    SharedCountKey(key, FILE_NAME_CHARS, item->fileName);
    GetPrivateProfileStringA(section, key, "", value, VALUE_CHARS, ctx.iniPath);
    if (value[0]) {
        LogStep("count: %s [%s] %s counted already", COUNTER_FILE_NAME, section, key);
        return 1;
    }
    GetPrivateProfileStringA(section, key, "0", value, VALUE_CHARS, COUNTER_FILE_NAME);
    LONG count = ParseSharedCount(value);
    if (count < 0x7FFFFFFF)
        count++;
    wsprintfA(value, "%d", (int)count);
    if (WritePrivateProfileStringA(section, key, value, COUNTER_FILE_NAME) &&
        WritePrivateProfileStringA(section, key, value, ctx.iniPath)) {
        LogStep("count: %s [%s] %s=%s", COUNTER_FILE_NAME, section, key, value);
        return 1;
    }
    return AskToContinueUntracked();
}

void FlushCounterFile(void)
{
    WritePrivateProfileStringA(NULL, NULL, NULL, COUNTER_FILE_NAME);
}
