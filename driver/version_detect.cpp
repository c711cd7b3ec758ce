// Version detection: the probe started and its reply awaited, the Windows class
// and its version text.
#include "driver/version_detect.h"

#include "archive/archive.h"
#include "archive/setup_context.h"
#include "driver/commands.h"
#include "driver/temp_names.h"
#include "driver/window_routines.h"
#include "driver/run_mode.h"
#include "archive/exit_codes.h"

#define WIN95_FAMILY_BIT 0x80000000UL
#define NT351_MINOR 51

static int MajorVersion(DWORD version)
{
    return LOBYTE(LOWORD(version));
}

static int MinorVersion(DWORD version)
{
    return HIBYTE(LOWORD(version));
}

int ClassifyWindowsVersion(DWORD version)
{
    int major = MajorVersion(version);
    int minor = MinorVersion(version);
    if (major >= 4)
        return (version & WIN95_FAMILY_BIT) ? WINDOWS_95_98 : WINDOWS_NT4_OR_LATER;
    if (minor >= 1 && minor <= 10)
        return WINDOWS_3X;
    if (minor == 11)
        return WINDOWS_311;
    if (minor == NT351_MINOR)
        return WINDOWS_NT351;
    if (minor >= 95)
        return WINDOWS_95_98;
    return WINDOWS_UNSUPPORTED;
}

void FormatVersionText(char *text, int windowsClass, DWORD version)
{
    if (windowsClass == WINDOWS_95_98) {
        lstrcpyA(text, "95/98");
        return;
    }
    const char *prefix = (windowsClass == WINDOWS_NT351 || windowsClass == WINDOWS_NT4_OR_LATER) ? "NT " : "";
    wsprintfA(text, "%s%d.%d", prefix, MajorVersion(version), MinorVersion(version));
}

// An NT system that reports itself as 3.x counts as NT 3.51.
static DWORD ApplyEnvironmentTest(DWORD version)
{
    char os[16];
    DWORD length = GetEnvironmentVariableA("OS", os, sizeof os);
    if (MajorVersion(version) < 4 && length > 0 && length < sizeof os && lstrcmpiA(os, "Windows_NT") == 0)
        return (version & ~(DWORD)0xFF00) | ((DWORD)NT351_MINOR << 8);
    return version;
}

static BOOL ContainsBlank(const char *text)
{
    for (; *text != '\0'; text++) {
        if (*text == ' ')
            return TRUE;
    }
    return FALSE;
}

// Starts the probe hidden with the splash box's handle; 0 when it did not start
// or its command line would not fit.
static BOOL StartProbe(const char *program, const char *suffix)
{
    char commandLine[PATH_CHARS];
    const char *quote = ContainsBlank(program) ? "\"" : "";
    if (lstrlenA(program) + 2 * lstrlenA(quote) + lstrlenA(suffix) >= PATH_CHARS)
        return FALSE;
    wsprintfA(commandLine, "%s%s%s%s", quote, program, quote, suffix);
    return WinExec(commandLine, SW_HIDE) > 31;
}

// Keeps the splash box responsive until the probe's reply has arrived,
// PROBE_WAIT_MS have passed or the user has cancelled setup on the splash box.
// Measured as elapsed time, so that a tick counter close to its wrap still gets
// the full wait; after a wrap the wait starts afresh.
static void WaitForProbeReply(void)
{
    DWORD start = GetTickCount();
    for (;;) {
        DWORD now = GetTickCount();
        if (now - start >= PROBE_WAIT_MS || ctx.probeReply != 0 || ctx.aborting)
            return;
        if (now < start)
            start = now;
        ShowAndPump(ctx.currentDialog, TRUE);
    }
}

// Runs the extracted probe and returns the version word to use: the probe's
// reply when one came, else setup's own, after the environment test.
static DWORD RunVersionProbe(const char *tempFile, DWORD version)
{
    char suffix[16];
    wsprintfA(suffix, " %lu", (DWORD)(DWORD_PTR)ctx.currentDialog);
    char program[PATH_CHARS];
    if (!ReplaceExtension(program, tempFile, "EXE")) {
        DeleteNowOrAtRestart(tempFile);
        return version;
    }
    DeleteFileByName(program);
    if (rename(tempFile, program) != 0) {
        DeleteNowOrAtRestart(tempFile);
        DeleteFileByName(program);
        return version;
    }
    if (StartProbe(program, suffix)) {
        WaitForProbeReply();
        if (ctx.probeReply != 0)
            version = ctx.probeReply;
    }
    version = ApplyEnvironmentTest(version);
    if (DeleteFileByName(program) != 0)
        lstrcpynA(ctx.probePath, program, PATH_CHARS);
    return version;
}

static void RefuseUnsupportedVersion(void)
{
    NoteFailure(EXIT_NOT_SUPPORTED);
    AskUser(ctx.mainWindow, "Unsupported version of windows\nContact ZAFROLask Brellowick", "Unsupported Version",
            MB_ICONERROR, IDOK);
    ctx.aborting = TRUE;
    PostSetupCommand(CMD_QUIT);
}

void DetectWindowsVersion(void)
{
    DWORD version = GetVersion();
    ctx.windowsClass = WINDOWS_UNSUPPORTED;
    char tempFile[PATH_CHARS];
    if (MakeTempFile(tempFile)) {
        if (ExtractProbe(tempFile))
            version = RunVersionProbe(tempFile, version);
        else
            DeleteNowOrAtRestart(tempFile);
    }
    if (ctx.aborting)
        return;  // cancelled during the wait: no verdict is wanted any more
    int windowsClass = ClassifyWindowsVersion(version);
    if (windowsClass == WINDOWS_UNSUPPORTED) {
        RefuseUnsupportedVersion();
        return;
    }
    ctx.windowsClass = windowsClass;
    FormatVersionText(ctx.windowsVersionText, windowsClass, version);
}
