// The location dialog (MYSELDIR): the destination directory, its checks and the
// browse button; the splash box shares its procedure.
#include "dialogs/dialogs.h"

#include "archive/setup_context.h"
#include "driver/commands.h"
#include "driver/window_routines.h"
#include "probe/probe_reply.h"
#include "resources/resource.h"
#include "driver/run_mode.h"
#include "archive/exit_codes.h"

// The location dialog's texts, its directory and the focus. The splash box,
// which shares this procedure, has none of these controls and keeps its title.
static void ShowLocationTexts(HWND dialog)
{
    HWND directory = GetDlgItem(dialog, IDC_LOC_DIR);
    if (directory == NULL)
        return;
    SetDlgItemTextA(dialog, IDC_LOC_PRODUCT, ctx.productName);
    SetDlgItemTextA(dialog, IDC_LOC_LINE1, "Select the location into which");
    SetDlgItemTextA(dialog, IDC_LOC_LINE3, "will be installed");
    SetWindowTextA(dialog, "Install Location Selection");
    SetDlgItemTextA(dialog, IDC_LOC_DIR, ctx.appDir);
    SetFocus(directory);
}

// Next: the typed directory is checked by name and by free space; the dialog
// stays as it is when either check fails. Otherwise it becomes appDir and the
// copy begins.
static void AcceptDirectory(HWND dialog)
{
    char text[PATH_CHARS];
    GetDlgItemTextA(dialog, IDC_LOC_DIR, text, PATH_CHARS);
    if (!ValidateDirName(dialog, text) || !CheckDiskSpace(dialog, text))
        return;
    lstrcpynA(ctx.appDir, text, PATH_CHARS);
    DestroyWindow(dialog);
    StartCopyPhase();
    if (!ctx.aborting)
        CenterAndShow(ctx.currentDialog);
}

void AcceptDirectoryUnattended(void)
{
    char directory[PATH_CHARS];
    lstrcpynA(directory, ctx.commandDir[0] ? ctx.commandDir : ctx.appDir, PATH_CHARS);
    if (!ValidateDirName(ctx.mainWindow, directory)) {
        NoteFailure(ctx.commandDir[0] ? EXIT_BAD_COMMAND_LINE : EXIT_ABORTED);
        AbortSetup();
        return;
    }
    if (!CheckDiskSpace(ctx.mainWindow, directory)) {
        NoteFailure(EXIT_DISK_FULL);
        AbortSetup();
        return;
    }
    lstrcpynA(ctx.appDir, directory, PATH_CHARS);
    StartCopyPhase();
}

static void BrowseIntoField(HWND dialog)
{
    char text[PATH_CHARS];
    GetDlgItemTextA(dialog, IDC_LOC_DIR, text, PATH_CHARS);
    if (BrowseForDirectory(dialog, text))
        SetDlgItemTextA(dialog, IDC_LOC_DIR, text);
}

// Next, Back and Browse belong to the location dialog alone: on the splash box,
// which has no directory field, Enter does nothing.
static BOOL OnLocationButton(HWND dialog, WORD id)
{
    BOOL isLocationDialog = GetDlgItem(dialog, IDC_LOC_DIR) != NULL;
    switch (id) {
    case IDCANCEL: CancelFromDialog(ctx.currentDialog); return TRUE;
    case IDOK:
        if (isLocationDialog)
            AcceptDirectory(dialog);
        return TRUE;
    case IDC_BACK:
        if (isLocationDialog) {
            DestroyWindow(dialog);
            PostSetupCommand(CMD_WINDOWS_CHECK);
        }
        return TRUE;
    case IDC_BROWSE:
        if (isLocationDialog)
            BrowseIntoField(dialog);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK LocationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        ShowLocationTexts(dialog);
        // Unattended, only the splash box opens: hidden, for the probe's reply.
        if (!ctx.unattended)
            CenterAndShow(dialog);
        return FALSE;  // the focus is set above
    case PROBE_REPLY_MESSAGE: ctx.probeReply = (DWORD)lParam; return TRUE;
    case WM_COMMAND: return OnLocationButton(dialog, LOWORD(wParam));
    }
    return FALSE;
}
