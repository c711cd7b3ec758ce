// WinMain, setup's entry point: start-up up to the install sequence, the message
// loop and the shutdown.
#include <windows.h>

#include "archive/archive.h"
#include "archive/setup_context.h"
#include "backdrop/backdrop.h"
#include "dialogs/dialogs.h"
#include "driver/commands.h"
#include "driver/main_window.h"
#include "driver/startup.h"
#include "driver/version_detect.h"
#include "driver/window_routines.h"
#include "resources/resource.h"

// How long each splash text stays at least, in milliseconds.
#define INITIALIZING_MS 2000
#define AUTHENTICATING_MS 2000
#define SPLASH_EXTRA_MS 800

// GetModuleFileNameA is asked for at most this many characters, zero included.
#define PROGRAM_PATH_CHARS 256

static void TakeScreenSize(void)
{
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    ctx.screenWidth = desktop.right;
    ctx.screenHeight = desktop.bottom;
}

static BOOL ShowSplashBox(void)
{
    ctx.currentDialogProc = LocationDialogProc;
    ctx.currentDialog = CreateDialogParamA(ctx.instance, "MYSPLASH", NULL, LocationDialogProc, 0);
    if (ctx.currentDialog == NULL)
        return FALSE;
    SetDlgItemTextA(ctx.currentDialog, IDC_SPLASH_TEXT, "Initializing 32-bit setup ...");
    ShowAndPump(ctx.currentDialog, TRUE);
    SetWindowPos(ctx.currentDialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;
}

// Waits out what is left of a minimum time that began at start.
static void PumpRestOf(DWORD start, DWORD minimum)
{
    PumpFor((LONG)(start + minimum - GetTickCount()));
}

// The program file's path into programPath (PATH_CHARS), and its directory,
// with the backslash, into sourceDir.
static void TakeProgramPath(char *programPath)
{
    programPath[0] = '\0';
    GetModuleFileNameA(NULL, programPath, PROGRAM_PATH_CHARS);
    programPath[PROGRAM_PATH_CHARS - 1] = '\0';
    lstrcpynA(ctx.sourceDir, programPath, PATH_CHARS);
    char *afterBackslash = NULL;
    for (char *c = ctx.sourceDir; *c != '\0'; c++) {
        if (*c == '\\')
            afterBackslash = c + 1;
    }
    if (afterBackslash != NULL)
        *afterBackslash = '\0';
    else
        AddBackslash(ctx.sourceDir);
}

static void ShowProductTitle(void)
{
    char title[PRODUCT_NAME_CHARS + sizeof " Setup"];
    wsprintfA(title, "%s Setup", ctx.productName);
    SetWindowTextA(ctx.mainWindow, title);
}

// Authenticates and loads the archive, detects the Windows version and hands
// over to the install sequence. On an archive failure the sequence reports it
// and ends through AbortSetup, so the end is requested only after its messages
// have been answered: an end request already pending would close every box at
// once. Once setup is being aborted (Cancel on the splash box, or an unsupported
// version) nothing more starts: the CMD_QUIT posted then ends it.
static void LoadSetupArchive(void)
{
    SetDlgItemTextA(ctx.currentDialog, IDC_SPLASH_TEXT, "Authenticating contents ...");
    ShowAndPump(ctx.currentDialog, TRUE);
    DWORD checkStart = GetTickCount();
    char programPath[PATH_CHARS];
    TakeProgramPath(programPath);
    if (!BuildInstallTable(programPath)) {
        PostSetupCommand(CMD_ARCHIVE_ERROR);
        return;
    }
    PumpRestOf(checkStart, AUTHENTICATING_MS);
    SetDlgItemTextA(ctx.currentDialog, IDC_SPLASH_TEXT, "Authenticating contents ... verified");
    PumpFor(SPLASH_EXTRA_MS);
    if (ctx.aborting)
        return;
    DetectWindowsVersion();
    if (ctx.aborting)
        return;
    ShowProductTitle();
    PostSetupCommand(CMD_START);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)commandLine;
    (void)show;
    if (!ClaimSingleInstance(previous))
        return 0;
    RegisterSetupClass(instance);
    ctx.instance = instance;
    TakeScreenSize();
    if (!ShowSplashBox())
        return 0;
    DWORD splashShown = GetTickCount();
    // Cancelled on the splash box before there is a main window to end the run.
    if (ctx.aborting)
        return 0;
    if (!CreateMainWindow())
        return 0;
    SetUpLogo();
    ShowAndPump(ctx.mainWindow, FALSE);
    SetActiveWindow(ctx.currentDialog);
    PumpRestOf(splashShown, INITIALIZING_MS);
    PumpFor(SPLASH_EXTRA_MS);
    if (!ctx.aborting)
        LoadSetupArchive();
    int exitCode = RunMessageLoop();
    ShutDownSetup();
    return exitCode;
}
