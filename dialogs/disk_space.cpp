// Whether the drives hold enough free space for the chosen package.
#include "dialogs/dialogs.h"
#include "archive/setup_context.h"
#include "install/install.h"
#include "driver/run_mode.h"

// Compares the kilobytes an installation needs with the free space of one drive, and shows a
// message when they do not fit. CheckDiskSpace adds the common sizes to those of the package that
// ctx.use16BitPackage selects, so SettlePackage has to run first. FreeKilobytes measures the
// drive, and FormatThousands writes both figures for the message.
#define NUMBER_CHARS 32  // "9,223,372,036,854,775,807" and the terminating zero

char *FormatThousands(char *out, LONGLONG number)
{
    if (number >= 1000) {
        // The higher groups are written first: 1234005 recurses with 1234, then with 1, giving
        // "1", ",234" and ",005"; %03d keeps the zeros.
        out = FormatThousands(out, number / 1000);
        *out++ = ',';
        return out + wsprintfA(out, "%03d", (int)(number % 1000));
    }
    return out + wsprintfA(out, "%d", (int)number);
}

// Free kilobytes of a drive's root. The product of the three factors saturates
// instead of overflowing.
static BOOL FreeKilobytes(const char *root, LONGLONG *available)
{
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD totalClusters = 0;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
        return FALSE;
    ULONGLONG bytesPerCluster = (ULONGLONG)sectorsPerCluster * bytesPerSector;
    ULONGLONG kilobytes = ~0ULL / 1024;
    // Dividing the limit tests for overflow without multiplying; the zero test keeps that division
    // valid. On overflow the preset maximum stays.
    if (freeClusters == 0 || bytesPerCluster <= ~0ULL / freeClusters)
        kilobytes = bytesPerCluster * freeClusters / 1024;
    *available = (LONGLONG)kilobytes;
    return TRUE;
}

static BOOL SameDriveLetter(char a, char b)
{
    char pair[2] = { a, b };
    CharUpperBuffA(pair, 2);
    return pair[0] == pair[1];
}

// A kilobyte count as the total's bar takes it: held to the 32-bit range.
static LONG HeldKB(LONGLONG kilobytes)
{
    return kilobytes > 0x7FFFFFFF ? 0x7FFFFFFF : kilobytes < 0 ? 0 : (LONG)kilobytes;
}

int CheckDiskSpace(HWND owner, const char *appPath)
{
    int package = ctx.use16BitPackage ? PACKAGE_16BIT : PACKAGE_32BIT;
    LONGLONG sys = ctx.winSysSpaceKB[PACKAGE_COMMON] + ctx.winSysSpaceKB[package];
    LONGLONG app = ctx.appSpaceKB[PACKAGE_COMMON] + ctx.appSpaceKB[package];
    char drive = ctx.systemDir[0];
    const char *label = "Windows";
    LONGLONG required = sys;
    if (appPath) {
        ctx.totalInstallKB = HeldKB(app + sys);
        drive = appPath[0];
        label = "application";
        // With app 5000 and sys 2000, a directory on the system drive needs 7000, one on another
        // drive 5000; the system share is then left to the call with a NULL appPath.
        required = SameDriveLetter(drive, ctx.systemDir[0]) ? app + sys : app;
    }
    char root[4];
    wsprintfA(root, "%c:\\", drive);
    LONGLONG available = 0;
    if (!FreeKilobytes(root, &available)) {
        AskUser(owner, "Could not obtain disk space", "Unknown disk space", MB_OK, IDOK);
        // Unknown space does not stop setup: the user is told and it goes on.
        return 1;
    }
    // Exactly as much free as required still counts as too low.
    if (required < available)
        return 1;
    char requiredText[NUMBER_CHARS];
    char availableText[NUMBER_CHARS];
    char text[MESSAGE_CHARS];
    FormatThousands(requiredText, required < 0 ? 0 : required);
    FormatThousands(availableText, available);
    wsprintfA(text, "Low %s disk space\n\n  Required:  %12sk\n  Available: %12sk", label, requiredText, availableText);
    AskUser(owner, text, "Low Disk Space", MB_ICONEXCLAMATION | MB_OK, IDOK);
    return 0;
}
