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
#include "archive/exit_codes.h"
#include "driver/command_line.h"
#include "driver/run_mode.h"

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

// Unattended, the box is made all the same, hidden: it takes the probe's reply.
static BOOL ShowSplashBox(void)
{
    ctx.currentDialogProc = LocationDialogProc;
    ctx.currentDialog = CreateDialogParamA(ctx.instance, "MYSPLASH", NULL, LocationDialogProc, 0);
    if (ctx.currentDialog == NULL)
        return FALSE;
    if (ctx.unattended)
        return TRUE;
    SetDlgItemTextA(ctx.currentDialog, IDC_SPLASH_TEXT, "Initializing 32-bit setup ...");
    ShowAndPump(ctx.currentDialog, TRUE);
    SetWindowPos(ctx.currentDialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;
}

// Waits out what is left of a minimum time that began at start. An unattended
// run has no splash texts to wait for.
static void PumpRestOf(DWORD start, DWORD minimum)
{
    if (!ctx.unattended)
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
    LogStep("archive: %s authenticated, %d entries", programPath, (int)ctx.itemCount);
    PumpRestOf(checkStart, AUTHENTICATING_MS);
    SetDlgItemTextA(ctx.currentDialog, IDC_SPLASH_TEXT, "Authenticating contents ... verified");
    PumpRestOf(GetTickCount(), SPLASH_EXTRA_MS);
    if (ctx.aborting)
        return;
    DetectWindowsVersion();
    LogStep("windows: %s, class %d", ctx.windowsVersionText, ctx.windowsClass);
    if (ctx.aborting)
        return;
    ShowProductTitle();
    PostSetupCommand(CMD_START);
}

// The backdrop: on the screen unless the run is unattended without progress.
static void ShowBackdrop(void)
{
    if (ctx.unattended && !ctx.showProgress)
        return;
    SetUpLogo();
    ShowWindow(ctx.mainWindow, SW_SHOW);
    ShowAndPump(ctx.mainWindow, FALSE);
    SetActiveWindow(ctx.currentDialog);
}

// The command line is read whole before anything else, and refused before
// anything is touched. A second setup writes no log: the log it names may be
// the running setup's.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)show;
    char logPath[PATH_CHARS];
    LPCSTR refusal = ReadCommandLine(commandLine, logPath);
    if (!ClaimSingleInstance(previous))
        return EXIT_ALREADY_RUNNING;
    if (!StartRunLog(logPath, commandLine) && !refusal)
        refusal = "The log file cannot be created.";
    if (refusal) {
        RefuseCommandLine(refusal);
        return FinishRun(EXIT_BAD_COMMAND_LINE);
    }
    RegisterSetupClass(instance);
    ctx.instance = instance;
    TakeScreenSize();
    if (!ShowSplashBox())
        return FinishRun(EXIT_ABORTED);
    DWORD splashShown = GetTickCount();
    // Cancelled on the splash box before there is a main window to end the run.
    if (ctx.aborting)
        return FinishRun(RunExitCode());
    if (!CreateMainWindow())
        return FinishRun(EXIT_ABORTED);
    ShowBackdrop();
    PumpRestOf(splashShown, INITIALIZING_MS);
    PumpRestOf(GetTickCount(), SPLASH_EXTRA_MS);
    if (!ctx.aborting)
        LoadSetupArchive();
    RunMessageLoop();
    ShutDownSetup();
    return FinishRun(RunExitCode());
}
