// Reference counts of the files installed into the Windows and System directories.
// ZLASK.INI, shared by every product of this installer, holds the counts; the
// product's own INI file marks each file this product has counted already, so
// that installing it again counts nothing twice.
#include "install/install.h"
#include "archive/setup_context.h"
#include "driver/window_routines.h"

static const char counterFile[] = "ZLASK.INI";

#define VALUE_CHARS 256

// ABC.DLL has the key ABC_DLL.
static void CountKey(char *key, const char *fileName)
{
    int i = 0;
    for (; fileName[i] && i < FILE_NAME_CHARS - 1; i++)
        key[i] = fileName[i] == '.' || fileName[i] == ' ' ? '_' : fileName[i];
    key[i] = 0;
}

// A decimal count as the runtime reads one: leading white space and a sign are
// allowed, reading stops at the first other character, no digits read as 0. It
// saturates at the 32-bit limits, so a count never wraps.
static LONG ParseCount(const char *text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        text++;
    BOOL negative = *text == '-';
    if (*text == '-' || *text == '+')
        text++;
    LONGLONG value = 0;
    for (; *text >= '0' && *text <= '9'; text++)
        if (value <= 0x80000000LL)
            value = value * 10 + (*text - '0');
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFLL)
        return 0x7FFFFFFF;
    if (value < -0x7FFFFFFFLL - 1)
        return -0x7FFFFFFF - 1;
    return (LONG)value;
}

static int AskToContinueUntracked(void)
{
    if (MessageBoxA(ctx.mainWindow,
                    "Unable to track some system files\nUninstall will not be able to remove all files\n"
                    "Continue anyway?",
                    "Setup Problem", MB_ICONQUESTION | MB_YESNO) == IDYES)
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
    const char *section = item->destination == DEST_WINDOWS ? "WinCnt" : "WinSysCnt";
    char key[FILE_NAME_CHARS];
    char value[VALUE_CHARS];
    CountKey(key, item->fileName);
    GetPrivateProfileStringA(section, key, "", value, VALUE_CHARS, ctx.iniPath);
    if (value[0])
        return 1;
    GetPrivateProfileStringA(section, key, "0", value, VALUE_CHARS, counterFile);
    LONG count = ParseCount(value);
    if (count < 0x7FFFFFFF)
        count++;
    wsprintfA(value, "%d", (int)count);
    if (WritePrivateProfileStringA(section, key, value, counterFile) &&
        WritePrivateProfileStringA(section, key, value, ctx.iniPath))
        return 1;
    return AskToContinueUntracked();
}

void FlushCounterFile(void)
{
    WritePrivateProfileStringA(NULL, NULL, NULL, counterFile);
}
