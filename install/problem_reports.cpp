// The questions and failure boxes after locating and after installing a file: they
// settle where the file goes, whether old copies go, and whether an attempt is
// repeated, forced, skipped or setup is given up.
#include "install/install.h"
#include "archive/archive.h"
#include "archive/setup_context.h"
#include "driver/window_routines.h"
#include "driver/run_mode.h"
#include "archive/exit_codes.h"
#include <winver.h>

static const char userCanceledText[] = "User canceled setup.";
static const char problemTitle[] = "Setup Problem";

void ShowUserCanceled(void)
{
    // Unattended, nobody cancels: the set answer gave up.
    NoteFailure(ctx.unattended ? EXIT_ABORTED : EXIT_CANCELLED);
    AskUser(ctx.mainWindow, userCanceledText, problemTitle, MB_ICONERROR | MB_OK, IDOK);
}

// The user gave up while a file was being placed: the copy dialog goes, the user
// is told, and setup is aborted.
static void AbortAfterLocate(void)
{
    DestroyWindow(ctx.currentDialog);
    ShowUserCanceled();
    AbortSetup();
}

static void AbortAfterInstall(void)
{
    ShowUserCanceled();
    DestroyWindow(ctx.currentDialog);
    AbortSetup();
}

// The exit code of a file that could not be installed: the disk was full, or the
// file itself could not be written.
static int FailureCode(InstallResult result)
{
    if (result & VIF_OUTOFSPACE)
        return EXIT_DISK_FULL;
    if (result & VIF_CANNOTREADSRC)
        return EXIT_DAMAGED;
    return EXIT_FILE_NOT_INSTALLED;
}

static void FailInstall(HWND owner, const char *text, InstallResult result)
{
    NoteFailure(FailureCode(result));
    if (text)
        AskUser(owner, text, "Installation Failed", MB_ICONERROR | MB_OK, IDOK);
    DestroyWindow(ctx.currentDialog);
    AbortSetup();
}

// The installed copy lies elsewhere than the recommended directory: only the item
// that stands first for the product asks whether to keep using that place. An answer that is
// neither Yes nor No (a box that could not be shown gives 0) counts as Cancel.
static int AskAboutExistingLocation(HWND owner)
{
    char text[MESSAGE_CHARS];
    if (!IsLeadingItem(ctx.currentItem))
        return LOCATE_PROCEED;
    wsprintfA(text, "%s is currently installed in\n%s\nUse existing directory?", ctx.productName, ctx.fileCurrentDir);
    // Unattended, the installed copy's place is kept unless the command line names
    // a directory; then the copy there stays too.
    int answer = AskUser(owner, text, "Existing Application", MB_ICONQUESTION | MB_YESNOCANCEL,
                         ctx.commandDir[0] ? IDNO : IDYES);
    if (answer == IDYES) {
        lstrcpynA(ctx.fileTargetDir, ctx.fileCurrentDir, PATH_CHARS);
        return LOCATE_PROCEED;
    }
    if (answer == IDNO)
        answer = AskUser(owner, "Installing in new location.\nDelete existing application?", "Delete Query",
                         MB_ICONQUESTION | MB_YESNOCANCEL, IDNO);
    if (answer != IDYES && answer != IDNO) {
        AbortAfterLocate();
        return LOCATE_ABORTED;
    }
    if (answer == IDYES)
        ctx.defaultInstallFlags &= ~VIFF_DONTDELETEOLD;
    return LOCATE_PROCEED;
}

int ReportLocateProblem(HWND owner, WORD bits, const char *targetDir, const char *fileName)
{
    char text[MESSAGE_CHARS];
    if (bits == 0)
        return LOCATE_PROCEED;
    if (bits & VFF_CURNEDEST)
        return AskAboutExistingLocation(owner);
    text[0] = 0;
    if (bits & VFF_FILEINUSE)
        wsprintfA(text, "%s\\%.259s is currently in use\n", targetDir, fileName);
    if (bits & VFF_BUFFTOOSMALL)
        lstrcatA(text, "Buffer size is too small to hold dir strings\n");
    lstrcatA(text, "What do you wish to do?");
    // Only Retry asks again: any answer but Retry and Ignore (a box that could not
    // be shown gives 0) counts as Abort, so that nothing asks for ever.
    int answer = AskUser(owner, text, problemTitle, MB_ICONQUESTION | MB_ABORTRETRYIGNORE, IDABORT);
    if (answer == IDRETRY)
        return LOCATE_RETRY;
    if (answer == IDIGNORE)
        return LOCATE_PROCEED;
    NoteFailure(EXIT_FILE_NOT_INSTALLED);
    AbortAfterLocate();
    return LOCATE_ABORTED;
}

// A newer copy that the user may overwrite: Retry forces the install, Ignore skips
// the file; a forced attempt that still mismatches gives up.
static int ReportMismatch(HWND owner, InstallResult result, const char *fileName)
{
    char text[MESSAGE_CHARS];
    BOOL forced = (ctx.fileInstallFlags & VIFF_FORCEINSTALL) != 0;
    InstallResult bits = forced ? result : result & ~(VIF_TEMPFILE | VIF_MISMATCH);
    FormatMismatchText(text, fileName, forced, bits);
    if (forced) {
        FailInstall(owner, text, result);
        return INSTALL_REPORT_SETTLED;
    }
    // Unattended, the newer or identical copy that is there stays, as Ignore keeps it.
    int answer = AskUser(owner, text, ctx.productName, MB_ICONQUESTION | MB_ABORTRETRYIGNORE, IDIGNORE);
    if (answer == IDRETRY) {
        ctx.fileInstallFlags |= VIFF_FORCEINSTALL;
        return INSTALL_REPORT_RETRY;
    }
    if (answer != IDIGNORE)
        AbortAfterInstall();
    return INSTALL_REPORT_SETTLED;
}

int ReportInstallProblem(HWND owner, InstallResult result, const char *fileName)
{
    char text[MESSAGE_CHARS];
    // Once setup is being aborted (Cancel confirmed during the install) nothing
    // more is asked or told.
    if (result == 0 || ctx.aborting)
        return INSTALL_REPORT_SETTLED;
    if (result & VIF_MISMATCH)
        return ReportMismatch(owner, result, fileName);
    // The cause was reported where it arose, or has no text of its own.
    if (result == INSTALL_ABANDONED) {
        FailInstall(owner, NULL, result);
        return INSTALL_REPORT_SETTLED;
    }
    FormatFailureText(text, fileName, result);
    FailInstall(owner, text, result);
    return INSTALL_REPORT_SETTLED;
}
