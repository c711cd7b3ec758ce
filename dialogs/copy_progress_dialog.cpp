// The start of the copy phase and its dialog SETUPCOPY2: which file goes from
// where to where, a bar for the current file and one for the whole installation,
// and Cancel.
#include "dialogs/dialogs.h"
#include "archive/setup_context.h"
#include "driver/commands.h"
#include "driver/window_routines.h"
#include "install/install.h"
#include "resources/resource.h"

#define BAR_SEGMENTS 20

INT_PTR CALLBACK CopyProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // The first file is installed once the dialog is on screen.
        PostSetupCommand(CMD_NEXT_FILE);
        CenterAndShow(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_FILE_PROGRESS:
            DrawSegmentedBar(dialog, IDC_FILE_PROGRESS, (LONG)lParam, ctx.currentItemSize, RGB(0, 0, 255),
                             BAR_SEGMENTS);
            ShowAndPump(dialog, TRUE);
            return TRUE;
        case IDC_TOTAL_PROGRESS:
            DrawSegmentedBar(dialog, IDC_TOTAL_PROGRESS, (LONG)((DWORD)lParam / 1024), ctx.totalInstallKB,
                             RGB(0, 255, 0), BAR_SEGMENTS);
            ShowAndPump(dialog, TRUE);
            return TRUE;
        case IDCANCEL: CancelFromDialog(dialog); return TRUE;
        }
        break;
    }
    return FALSE;
}

void StartCopyPhase(void)
{
    if (!CheckDestinationDir(ctx.appDir, TRUE) || !BeginCopy())
        return;
    OpenWizardDialog("SETUPCOPY2", CopyProgressDialogProc);
}
