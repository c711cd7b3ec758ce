// The install sequence from the license to the end of the copy pass: the license
// and Windows check dialogs, the package and location checks, and one installed
// file per CMD_NEXT_FILE.
#include "driver/command_handlers.h"
#include "archive/archive.h"
#include "archive/setup_context.h"
#include "dialogs/dialogs.h"
#include "driver/window_routines.h"
#include "resources/resource.h"
#include "install/install.h"
#include "driver/run_mode.h"
#include "archive/exit_codes.h"

// Unattended, whoever starts the run accepts the license.
void OnLicenseCommand(void)
{
    if (ctx.licenseIndex >= 0 && ctx.unattended)
        LogStep("license: accepted by the unattended command line");
    if (ctx.licenseIndex >= 0 && !ctx.unattended)
        OpenWizardDialog("MYLICCHK", LicenseDialogProc);
    else
        OnWindowsCheckCommand();
}

// Unattended, the package is the one the check settles, or setup cannot go on.
static void CheckWindowsUnattended(void)
{
    if (!SettlePackage()) {
        LogStep("package: none, the Windows check cannot go on here");
        NoteFailure(EXIT_NOT_SUPPORTED);
        AbortSetup();
        return;
    }
    LogStep("package: %d-bit", ctx.use16BitPackage ? 16 : 32);
    PostSetupCommand(CMD_LOCATION);
}

void OnWindowsCheckCommand(void)
{
    ctx.use16BitPackage = ctx.has16BitPackage;
    if (ctx.unattended)
        CheckWindowsUnattended();
    else
        OpenWizardDialog("MYWINCHK", WindowsCheckDialogProc);
}

void OnLocationCommand(void)
{
    BOOL packagePresent = ctx.use16BitPackage ? ctx.has16BitPackage : ctx.has32BitPackage;
    if (!packagePresent) {
        char text[MESSAGE_CHARS];
        wsprintfA(text, "No %d-bit application in setup file!\nInstallation canceled.", ctx.use16BitPackage ? 16 : 32);
        NoteFailure(EXIT_NOT_SUPPORTED);
        AskUser(ctx.mainWindow, text, "No application", MB_ICONERROR | MB_OK, IDOK);
        AbortSetup();
        return;
    }
    ctx.currentDialogProc = LocationDialogProc;
    CharUpperBuffA(ctx.systemDir, lstrlenA(ctx.systemDir));
    CheckDiskSpace(ctx.mainWindow, NULL);
    if (FindExistingInstall(ctx.mainWindow) == 1) {
        CheckDiskSpace(ctx.mainWindow, ctx.appDir);
        StartCopyPhase();
        return;
    }
    if (ctx.unattended) {
        AcceptDirectoryUnattended();
        return;
    }
    // The command line's directory is the one the dialog offers.
    if (ctx.commandDir[0])
        lstrcpynA(ctx.appDir, ctx.commandDir, PATH_CHARS);
    OpenWizardDialog("MYSELDIR", LocationDialogProc);
}

// The next item of the chosen package after the current one; FALSE at the end of
// the table.
static BOOL AdvanceToNextItem(void)
{
    do
        ctx.currentItem++;
    while (ctx.currentItem < ctx.itemCount && !IsItemInChosenPackage(ctx.currentItem));
    return ctx.currentItem < ctx.itemCount;
}

static const char *KindDirectory(LONG destination)
{
    switch (destination) {
    case DEST_WINDOWS: return ctx.windowsDir;
    case DEST_SYSTEM: return ctx.systemDir;
    case DEST_APP: return ctx.appDir;
    default: return NULL;
    }
}

// A line of the copy dialog is given its text only when that changes: setting
// the same text again would have it drawn again, and look the same.
static void SetCopyLineText(HWND line, const char *text)
{
    char shown[PATH_CHARS];
    if (ctx.currentDialog == NULL)
        return;
    if (GetWindowTextA(line, shown, PATH_CHARS) == 0 || lstrcmpA(shown, text) != 0)
        SetWindowTextA(line, text);
}

static void ShowCopyLine(HWND line, const char *directory, const char *fileName)
{
    char text[PATH_CHARS];
    if (!JoinPath(text, directory, fileName))
        text[0] = 0;
    SetCopyLineText(line, text);
}

// Both lines are drawn as soon as they name the file, each on its own: the
// dialog's next look at its queue then finds nothing of theirs to paint.
static void PaintCopyLines(void)
{
    if (ctx.currentDialog == NULL)
        return;
    UpdateWindow(ctx.sourceLine);
    UpdateWindow(ctx.targetLine);
}

// Settles fileTargetDir: Windows and System directory files where the platform
// says, the others in the application directory. An application-directory item
// has no current location, so nothing found by an earlier query is compared with
// or deleted for it. FALSE when setup is being aborted.
static BOOL PlaceItem(const InstallItem *item, const char *kindDirectory)
{
    int answer;
    do {
        WORD bits = 0;
        if (item->destination == DEST_APP) {
            lstrcpynA(ctx.fileTargetDir, ctx.appDir, PATH_CHARS);
            ctx.fileCurrentDir[0] = 0;
        } else {
            bits = LocateFile(kindDirectory, item->fileName);
        }
        answer = ReportLocateProblem(ctx.mainWindow, bits, ctx.fileTargetDir, item->fileName);
    } while (answer == LOCATE_RETRY);
    return answer != LOCATE_ABORTED;
}

// The file's own path and its temporary file's must fit a path: one beyond is
// never cut short, since the file cannot be made there.
static BOOL FitsAPath(const char *directory, const char *name)
{
    char path[PATH_CHARS];
    char temporary[PATH_CHARS];
    return JoinPath(path, directory, name) && TempFilePath(temporary, directory, 0);
}

// Installs the next item of the package, or ends the copy pass after the last.
// TRUE when the item after it is to follow.
static BOOL InstallNextItem(void)
{
    ctx.bytesDone += ctx.currentItemSize;
    if (!AdvanceToNextItem()) {
        DestroyWindow(ctx.currentDialog);
        ctx.currentItem = -1;
        RegisterUninstall();
        PostSetupCommand(CMD_GROUP);
        return FALSE;
    }
    // The bars' redrawing lets the copy dialog's Cancel through: once it has been
    // confirmed, nothing more is installed.
    SendMessageA(ctx.currentDialog, WM_COMMAND, IDC_FILE_PROGRESS, 0);
    SendMessageA(ctx.currentDialog, WM_COMMAND, IDC_TOTAL_PROGRESS, TotalProgressBytes(ctx.bytesDone));
    if (ctx.aborting)
        return FALSE;
    InstallItem *item = &ctx.items[ctx.currentItem];
    ctx.currentItemSize = item->size;
    ShowCopyLine(ctx.sourceLine, ctx.sourceDir, item->fileName);
    ItemTargetPath(item->targetPath, ctx.currentItem);
    SetCopyLineText(ctx.targetLine, item->targetPath);
    const char *kindDirectory = KindDirectory(item->destination);
    if (!kindDirectory) {
        NoteFailure(EXIT_DAMAGED);
        AskUser(ctx.mainWindow, "Error in installation file\nInstallation cannot proceed", "Setup Error",
                MB_ICONERROR | MB_OK, IDOK);
        AbortSetup();
        return FALSE;
    }
    if (!PlaceItem(item, kindDirectory))
        return FALSE;
    ShowCopyLine(ctx.targetLine, ctx.fileTargetDir, item->fileName);
    PaintCopyLines();
    LogInstalledFile(ctx.currentItem);
    if (!CheckDestinationDir(ctx.fileTargetDir, IsLeadingItem(ctx.currentItem)))
        return FALSE;
    // From here on the file's own folder is the target directory, and the name
    // is the path's last component.
    if (!CreateItemFolders(ctx.fileTargetDir, item->fileName))
        return FALSE;
    const char *name = LastComponent(item->fileName);
    ctx.fileInstallFlags = ctx.defaultInstallFlags;
    // Replaced or new matters only to the run log's line.
    BOOL existed = RunLogIsOpen() && TargetExists(ctx.fileTargetDir, name);
    BOOL fits = FitsAPath(ctx.fileTargetDir, name);
    InstallResult result;
    do
        result = fits ? InstallFile(ctx.fileTargetDir, name) : VIF_CANNOTCREATE;
    while (ReportInstallProblem(ctx.mainWindow, result, item->fileName) == INSTALL_REPORT_RETRY);
    LogFileOutcome(ctx.fileTargetDir, name, result, existed);
    if (result & VIF_TEMPFILE)
        DiscardTempFile();
    RemoveLeftoverTempFiles();
    if (ctx.aborting)
        return FALSE;
    return CountSharedFile(ctx.currentItem) != 0;
}

// Without the copy dialog, what waits in the queue meanwhile waits at most this
// long for a look: Windows 95's timer tick, which a copy with the dialog may
// take as well.
#define SILENT_COPY_SPAN_MS 55

// With the copy dialog each file is a command of its own, so that what waits in
// the queue (a click on Cancel) comes between files. Without it nothing waits
// on the files: those of one span follow one another in one command, and the
// queue is looked at between spans.
void OnNextFileCommand(void)
{
    DWORD start = GetTickCount();
    while (InstallNextItem()) {
        if (ctx.currentDialog != NULL || GetTickCount() - start >= SILENT_COPY_SPAN_MS) {
            PostSetupCommand(CMD_NEXT_FILE);
            return;
        }
    }
}
